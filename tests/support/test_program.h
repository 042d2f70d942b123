#pragma once

#include <QtTest>

// Test files are built together into a few programs rather than one program each, which saves most
// of their compile and link time. Each file registers its test under its own base name instead of
// defining main(); the shared runner (program_main.cpp) runs the one test its first argument
// names, so every test still runs alone in a process of its own.
namespace TestProgram {

using Run = int (*)(int argc, char** argv);

// Keeps the test of the given source file under the file's base name; returns true so that it can
// initialise a static.
bool add(const char* sourceFile, Run run);

} // namespace TestProgram

#define QUILLBOX_TEST_CONCAT_(a, b) a##b
#define QUILLBOX_TEST_CONCAT(a, b) QUILLBOX_TEST_CONCAT_(a, b)

// The steps of Qt's own QTEST_MAIN_WRAPPER, taken with Qt's own macros so that a test starts exactly
// as it did as a program of its own. The counter keeps the statics of the files of one batch apart.
#define QUILLBOX_TEST_MAIN_WRAPPER(TestObject, ...)                                                                    \
    static const bool QUILLBOX_TEST_CONCAT(quillboxTestAdded, __COUNTER__) =                                           \
        TestProgram::add(__FILE__, [](int argc, char** argv) {                                                         \
            QTest::Internal::callInitMain<TestObject>();                                                               \
            __VA_ARGS__                                                                                                \
            TestObject tc;                                                                                             \
            QTEST_SET_MAIN_SOURCE_PATH                                                                                 \
            return QTest::qExec(&tc, argc, argv);                                                                      \
        });

// In place of QTEST_MAIN: the application Qt's macro would create for the libraries the program links.
#define QUILLBOX_TEST_MAIN(TestObject) QUILLBOX_TEST_MAIN_WRAPPER(TestObject, QTEST_MAIN_SETUP())

// In place of QTEST_GUILESS_MAIN: a QCoreApplication.
#define QUILLBOX_TEST_GUILESS_MAIN(TestObject)                                                                         \
    QUILLBOX_TEST_MAIN_WRAPPER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
