#pragma once
// ctest runs every test case as a process of its own, two or more at a time.
// Fixed names under /tmp or in the shared work folder would let one case delete
// or overwrite another's files, so each process takes folders of its own.
namespace pelorin::test {

// Points gtest's TempDir() (TEST_TMPDIR), PELORIN_WORK_DIR and XDG_CONFIG_HOME
// (the program's settings) at folders that
// belong to this process alone. Call once from main, before any test runs.
void UsePrivateFolders();

// Removes the private temporary folder (after a successful run).
void RemovePrivateFolders();

// The body of every test main once gtest is initialised: private folders,
// every test, and the folders removed when all passed.
int RunAllTestsInPrivateFolders();

}  // namespace pelorin::test
