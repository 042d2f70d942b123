#include "test_program.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Filled while the program's statics are initialised, so it must exist before the first of them asks.
std::map<std::string, TestProgram::Run>& tests()
{
    static std::map<std::string, TestProgram::Run> registered;
    return registered;
}

} // namespace

bool TestProgram::add(const char* sourceFile, Run run)
{
    std::string name = sourceFile;
    name.erase(0, name.find_last_of('/') + 1);
    name.erase(name.find('.'));
    tests().emplace(name, run);
    return true;
}

// Usage: <program> <test name> [QtTest options]. The test sees its own name as the program's, as
// argv[0], so that its application name and its output read as when it was a program of its own.
int main(int argc, char** argv)
{
    const auto test = argc > 1 ? tests().find(argv[1]) : tests().end();
    if (test == tests().end()) {
        std::fprintf(stderr, "%s: %s%s\nThe tests this program runs:\n", argv[0],
                     argc > 1 ? "no test named " : "name the test to run", argc > 1 ? argv[1] : "");
        for (const auto& known : tests())
            std::fprintf(stderr, "  %s\n", known.first.c_str());
        return 2;
    }
    return test->second(argc - 1, argv + 1);
}
