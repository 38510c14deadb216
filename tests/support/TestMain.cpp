// The main of every GoogleTest program: private folders, then the tests.
#include <gtest/gtest.h>

#include "PrivateFolders.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return pelorin::test::RunAllTestsInPrivateFolders();
}
