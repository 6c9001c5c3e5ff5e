#include "unnamed_folder.h"

#include "platform/sys.h"
#include "utils/paths.h"

namespace {

// Thrown as plain char*, so that the run's first handler shows it.
char noNameInCodePage[] =
    "Windows не даёт текущему каталогу имени в кодовой странице программ без поддержки Юникода:\n"
    "в его пути есть буквы, которых в ней нет, а коротких имён (8.3) этот диск не хранит.\n"
    "Переименуйте каталог латинскими буквами или запустите приложение из другого каталога.";

}  // namespace

std::string CurrentFolderOrRefusal() {
    std::string folder = Utils::GetCurrentFolder();
    if (folder.empty() && Sys::GetLastError() == ERROR_NO_UNICODE_TRANSLATION) throw noNameInCodePage;
    return folder;
}
