#pragma once

#include <string>

// The running test's full name, "Suite.Name" with the '/' of parameterised
// rows made '_' so that it can name a folder; empty outside a test.
std::string running_test_name();

// Gives a test its own empty working folder and makes it the current directory
// for the test's lifetime; files the code under test writes (such as
// "error.log") land there. Each ctest test is its own process, so the change
// of directory touches no other test.
class WorkFolder {
public:
    WorkFolder();
    // A folder of that name below the current directory, emptied first. A
    // death test's child re-runs the test from the same starting directory and
    // so works in the same folder: the parent sees the files the child wrote
    // (the running test's name is joined to it, so the rows of a
    // parameterised test get folders of their own).
    explicit WorkFolder(const std::string& name);
    ~WorkFolder();
    const std::string& path() const { return folder; }
    // The full path of a file inside the folder.
    std::string file(const char* name) const { return folder + "/" + name; }

private:
    std::string folder;
    std::string previous;
};
