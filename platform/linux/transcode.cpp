#include "transcode.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>

namespace Linux {
namespace {

struct Converter {
    iconv_t handle = reinterpret_cast<iconv_t>(-1);
    Converter() : handle(::iconv_open("UTF-8", "CP1251")) {}
    ~Converter() {
        if (IsOpen()) ::iconv_close(handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool IsOpen() const { return handle != reinterpret_cast<iconv_t>(-1); }
};

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    Converter converter;
    // Without the C library's converter the bytes go out as they are rather than not at all.
    if (!converter.IsOpen()) return std::string(bytes);
    // One byte of code page 1251 is at most three bytes of UTF-8.
    std::string out(bytes.size() * 3, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* outNext = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (::iconv(converter.handle, &in, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1)) break;
        if (errno != EILSEQ) break;
        *outNext++ = '?';
        --outLeft;
        ++in;
        --inLeft;
    }
    out.resize(static_cast<std::size_t>(outNext - out.data()));
    return out;
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string ForDescriptor(int descriptor, std::string_view bytes) {
    return ::isatty(descriptor) ? Cp1251ToUtf8(bytes) : std::string(bytes);
}

}  // namespace Linux
