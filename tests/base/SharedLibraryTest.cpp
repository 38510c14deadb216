// Libraries opened on first use: a library that cannot be opened, or lacks a
// function, is reported as such and gives no function to call.
#include <gtest/gtest.h>

#include "SharedLibrary.h"

namespace {

using pelorin::SharedLibrary;

void Placeholder() {}

TEST(SharedLibrary, GivesTypedFunctionsAndReportsWhatIsMissing) {
    const SharedLibrary maths("libm.so.6");
    ASSERT_TRUE(maths.IsLoaded()) << maths.LoadError();
    EXPECT_TRUE(maths.LoadError().empty());
    double (*squareRoot)(double) = nullptr;
    ASSERT_TRUE(maths.Resolve(squareRoot, "sqrt"));
    EXPECT_EQ(squareRoot(6.25), 2.5);
    void (*missing)() = Placeholder;
    EXPECT_FALSE(maths.Resolve(missing, "no_such_function_anywhere"));
    EXPECT_EQ(missing, nullptr);

    for (const char* path : {"/no/such/folder/libnothing.so.1", ""}) {
        const SharedLibrary absent(path);
        EXPECT_FALSE(absent.IsLoaded()) << path;
        EXPECT_FALSE(absent.LoadError().empty()) << path;
        double (*function)(double) = squareRoot;
        EXPECT_FALSE(absent.Resolve(function, "sqrt")) << path;
        EXPECT_EQ(function, nullptr) << path;
    }
}

}  // namespace
