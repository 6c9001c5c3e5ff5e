// The entry point of the test binaries. It sits in the support library, so the linker takes it
// only for a binary that brings no main of its own.
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
