// Runs a program and answers its message boxes as a user would: it finds every box the program
// shows, notes the box's caption, its text and its icon in a report, and presses OK, so that the
// run goes on. The report ends with the program's exit status.
//
//   box_presser.exe REPORT PROGRAM [WORDS...]
//
// Everything after REPORT is the program's command line exactly as it was typed here, in UTF-16,
// so that a folder whose letters the system's code page lacks reaches the program whole. The
// program inherits this process's standard handles and current folder.
//
// Texts are read from the box in UTF-16 and written in code page 1251, the program's own, with
// '?' for any character that code page lacks: a box shown in the code page of another system
// (Ñîðòèðîâêà for Сортировка) never reads as the program's text, whatever the locale.
//
// Report (binary; byte counts make it safe for any text):
//   box
//   caption <bytes>\n<caption>\n
//   text <bytes>\n<text>\n
//   icon <error|information|warning|question|none|unknown>\n
//   ... one such block per box, in the order shown ...
//   exit <status>\n
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A box that is still not closed after this long means the program or this helper is stuck;
// ending the program makes the test fail instead of hanging.
constexpr DWORD kRunLimitMs = 120000;
constexpr DWORD kPollMs = 10;

struct Box {
    std::string caption;
    std::string text;
    std::string icon;
};

const wchar_t* SkipWord(const wchar_t* line) {
    while (*line == L' ' || *line == L'\t') ++line;
    bool quoted = false;
    for (; *line != L'\0'; ++line) {
        if (*line == L'"') quoted = !quoted;
        else if (!quoted && (*line == L' ' || *line == L'\t')) break;
    }
    while (*line == L' ' || *line == L'\t') ++line;
    return line;
}

std::string InCodePage1251(const std::wstring& text) {
    if (text.empty()) return {};
    constexpr UINT kProgramCodePage = 1251;
    const int length = static_cast<int>(text.size());
    const int size = WideCharToMultiByte(kProgramCodePage, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, "?",
                                         nullptr);
    std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
    WideCharToMultiByte(kProgramCodePage, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), size, "?", nullptr);
    return bytes;
}

std::string WindowText(HWND window) {
    auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                               reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return InCodePage1251(text);
}

std::string ClassName(HWND window) {
    std::array<char, 64> name{};
    int length = GetClassNameA(window, name.data(), static_cast<int>(name.size()));
    return std::string(name.data(), static_cast<std::size_t>(std::max(length, 0)));
}

bool IsIconStatic(HWND control) {
    auto style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
    return (style & SS_TYPEMASK) == SS_ICON;
}

struct BoxControls {
    HWND text = nullptr;
    HWND icon = nullptr;
};

BOOL CALLBACK CollectControl(HWND control, LPARAM context) {
    auto* controls = reinterpret_cast<BoxControls*>(context);
    if (ClassName(control) != "Static") return TRUE;
    if (IsIconStatic(control)) controls->icon = control;
    else if (!controls->text) controls->text = control;
    return TRUE;
}

// The pixels of a picture, 32 bits per pixel, top row first.
using Pixels = std::vector<std::uint32_t>;

// A bitmap to draw on or to copy the screen into.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }

    Pixels Read() {
        SelectObject(dc_, previous_);  // GetDIBits wants the bitmap selected into no DC
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        Pixels pixels(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
        GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), pixels.data(), &info,
                  DIB_RGB_COLORS);
        SelectObject(dc_, bitmap_);
        return pixels;
    }

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
};

Pixels ScreenPixels(const RECT& rect) {
    Canvas canvas(rect.right - rect.left, rect.bottom - rect.top);
    HDC screen = GetDC(nullptr);
    BitBlt(canvas.Dc(), 0, 0, rect.right - rect.left, rect.bottom - rect.top, screen, rect.left,
           rect.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    return canvas.Read();
}

// The system icon drawn as the icon control draws it: at the control's top left corner, on
// the control's own background colour.
Pixels IconPixels(LPCSTR iconName, std::uint32_t background, int width, int height) {
    Canvas canvas(width, height);
    HBRUSH brush = CreateSolidBrush(RGB((background >> 16) & 0xFF, (background >> 8) & 0xFF,
                                        background & 0xFF));
    RECT all{0, 0, width, height};
    FillRect(canvas.Dc(), &all, brush);
    DeleteObject(brush);
    DrawIcon(canvas.Dc(), 0, 0, LoadIconA(nullptr, iconName));
    return canvas.Read();
}

unsigned long Distance(const Pixels& a, const Pixels& b) {
    unsigned long sum = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        for (int shift = 0; shift < 24; shift += 8) {
            int left = static_cast<int>((a[i] >> shift) & 0xFF);
            int right = static_cast<int>((b[i] >> shift) & 0xFF);
            sum += static_cast<unsigned long>(std::abs(left - right));
        }
    }
    return sum;
}

bool IsBlank(const Pixels& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [&](std::uint32_t pixel) { return pixel == pixels[0]; });
}

// What the screen shows in the rectangle once the box has been drawn: the same pixels twice in
// a row, not all of one colour (or whatever it shows after a few seconds).
Pixels DrawnPixels(const RECT& rect) {
    constexpr DWORD kDrawLimitMs = 5000;
    constexpr DWORD kDrawPollMs = 25;
    Pixels last = ScreenPixels(rect);
    for (DWORD waited = 0; waited < kDrawLimitMs; waited += kDrawPollMs) {
        Sleep(kDrawPollMs);
        Pixels now = ScreenPixels(rect);
        if (now == last && !IsBlank(now)) break;
        last = std::move(now);
    }
    return last;
}

// Which system icon the box shows, judged by its pixels on screen: the closest of the four
// message box icons, provided it is far closer than the others.
std::string IconOf(HWND icon) {
    if (!icon || !IsWindowVisible(icon)) return "none";
    RECT rect{};
    GetWindowRect(icon, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return "none";
    Pixels shown = DrawnPixels(rect);
    struct Candidate {
        const char* name;
        LPCSTR icon;
    };
    const Candidate candidates[] = {{"error", IDI_ERROR},
                                    {"information", IDI_INFORMATION},
                                    {"warning", IDI_WARNING},
                                    {"question", IDI_QUESTION}};
    std::string best = "unknown";
    unsigned long bestDistance = ~0UL;
    unsigned long secondDistance = ~0UL;
    for (const Candidate& candidate : candidates) {
        unsigned long distance = Distance(shown, IconPixels(candidate.icon, shown[0], width, height));
        if (distance < bestDistance) {
            secondDistance = bestDistance;
            bestDistance = distance;
            best = candidate.name;
        } else if (distance < secondDistance) {
            secondDistance = distance;
        }
    }
    return bestDistance * 4 < secondDistance ? best : "unknown";
}

struct Search {
    DWORD processId;
    HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search->processId || !IsWindowVisible(window) || ClassName(window) != "#32770")
        return TRUE;
    search->box = window;
    return FALSE;
}

HWND VisibleBox(DWORD processId) {
    Search search{processId};
    EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

Box ReadBox(HWND window) {
    BoxControls controls;
    EnumChildWindows(window, CollectControl, reinterpret_cast<LPARAM>(&controls));
    return {WindowText(window), controls.text ? WindowText(controls.text) : std::string(),
            IconOf(controls.icon)};
}

// Runs side by side show their boxes on one screen, in its middle, one on another, and a box's
// icon is told by its pixels there. So the helpers on one display read one box at a time, each
// moving its box out of the middle to the screen's top left corner first.
class ScreenTurn {
public:
    ScreenTurn() : mutex_(CreateMutexA(nullptr, FALSE, Name().c_str())) {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);
    }
    ~ScreenTurn() {
        if (!mutex_) return;
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    ScreenTurn(const ScreenTurn&) = delete;
    ScreenTurn& operator=(const ScreenTurn&) = delete;

private:
    static std::string Name() {
        const char* display = std::getenv("DISPLAY");
        return std::string("Local\\quovalinder-box-presser-") + (display ? display : "");
    }

    HANDLE mutex_;
};

void MoveToTheCorner(HWND box) { SetWindowPos(box, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE); }

void PressOk(HWND box) {
    HWND ok = GetDlgItem(box, IDOK);
    if (ok) SendMessageA(ok, BM_CLICK, 0, 0);
    else PostMessageA(box, WM_COMMAND, IDOK, 0);
    while (IsWindow(box) && IsWindowVisible(box)) Sleep(kPollMs);
}

void WriteField(FILE* report, const char* name, const std::string& value) {
    std::fprintf(report, "%s %zu\n", name, value.size());
    std::fwrite(value.data(), 1, value.size(), report);
    std::fputc('\n', report);
}

void WriteBox(FILE* report, const Box& box) {
    std::fputs("box\n", report);
    WriteField(report, "caption", box.caption);
    WriteField(report, "text", box.text);
    std::fprintf(report, "icon %s\n", box.icon.c_str());
    std::fflush(report);
}

// Watches the program until it ends, answering each box it shows. Returns false when the
// program outran the time limit and had to be ended.
bool AnswerBoxesUntilExit(const PROCESS_INFORMATION& process, FILE* report) {
    DWORD waited = 0;
    while (WaitForSingleObject(process.hProcess, kPollMs) == WAIT_TIMEOUT) {
        waited += kPollMs;
        if (waited > kRunLimitMs) {
            TerminateProcess(process.hProcess, 1);
            return false;
        }
        if (HWND box = VisibleBox(process.dwProcessId)) {
            ScreenTurn turn;
            MoveToTheCorner(box);
            WriteBox(report, ReadBox(box));
            PressOk(box);
        }
    }
    return true;
}

// Wine now and then fails to bring up a new process while many start at once (error 1359,
// ERROR_INTERNAL_ERROR, before the program has run), so such a start is tried again.
bool Start(std::wstring commandLine, STARTUPINFOW& startup, PROCESS_INFORMATION& process) {
    constexpr int kTries = 3;
    for (int tried = 1;; ++tried) {
        if (CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                           &startup, &process))
            return true;
        if (GetLastError() != ERROR_INTERNAL_ERROR || tried == kTries) return false;
        Sleep(100);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: box_presser.exe REPORT PROGRAM [WORDS...]\n", stderr);
        return 2;
    }
    FILE* report = std::fopen(argv[1], "wb");
    if (!report) {
        std::fprintf(stderr, "box_presser: cannot write %s\n", argv[1]);
        return 2;
    }
    std::wstring commandLine = SkipWord(SkipWord(GetCommandLineW()));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    if (!Start(commandLine, startup, process)) {
        std::fprintf(stderr, "box_presser: cannot start %ls (error %lu)\n", commandLine.c_str(),
                     GetLastError());
        return 2;
    }
    bool ended = AnswerBoxesUntilExit(process, report);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    std::fprintf(report, ended ? "exit %lu\n" : "timeout %lu\n", status);
    std::fclose(report);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended ? 0 : 3;
}
