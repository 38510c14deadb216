// The main of every GoogleTest program: private folders, then the tests.
#include <gtest/gtest.h>

#include "PrivateFolders.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    pelorin::test::UsePrivateFolders();
    const int status = RUN_ALL_TESTS();
    if (status == 0)
        pelorin::test::RemovePrivateFolders();
    return status;
}
