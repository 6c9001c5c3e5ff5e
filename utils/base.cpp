#include "base.h"

#include <string>

#include "global_lock.h"

namespace Utils {
namespace {

// The program's contract: thrown as a plain (non-constant) character pointer, which main catches as char*.
char negativeCountText[] =
    "Ошибка в методе \"Utils::Base::Release()\".\nОтрицательное значение счётчика указателей.";

// The base hooks explain what a class compared by a smart pointer has to provide.
// The program's contract: "Этт метод" is spelled so, as the library has always written it.
std::string UndefinedComparisonText(const char* condition, const char* method) {
    return std::string("Этт метод позволяет сравнивать объекты по условию \"") + condition +
           "\" внутри класса умного указателя.\n"
           "Для использования этого метода необходимо определить его в своём коде.\n"
           "Основной метод \"Utils::Base::" + method + "()\".\n"
           "Тщательно проверьте этот метод, если он нужен.";
}

}  // namespace

bool Base::Less(const Base&) const { throw UndefinedComparisonText("меньше", "Less"); }

bool Base::Equals(const Base&) const { throw UndefinedComparisonText("равно", "Equals"); }

void Base::Release() {
    bool last = false;
    {
        const Sync::Lock<Sync::CriticalSection> lock(GetGlobalLock());
        last = --RefCount == 0;
        if (RefCount < 0) throw negativeCountText;
    }
    // Destruction runs outside the lock: a destructor may release further objects.
    if (last) delete this;
}

}  // namespace Utils
