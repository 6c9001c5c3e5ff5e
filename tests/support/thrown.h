// What an operation threw, in the two forms the library throws its failure texts.
#pragma once

#include <optional>
#include <string>

namespace Testing {

struct Thrown {
    std::optional<std::string> charPointer;  // thrown as a plain char*
    std::optional<std::string> text;         // thrown as a std::string
};

template <class Operation>
Thrown CatchThrown(Operation&& operation) {
    Thrown thrown;
    try {
        operation();
    } catch (char* text) {
        thrown.charPointer = text;
    } catch (const std::string& text) {
        thrown.text = text;
    }
    return thrown;
}

}  // namespace Testing
