#include "platform/linux/core_dumps.h"
#include "test_program.h"

#include <QTest>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace test_core_dumps {

class TestCoreDumps : public QObject
{
    Q_OBJECT

private slots:
    // The started app's limit is read from outside by the end-to-end test; whether a process is
    // dumpable only the process itself can read.
    void noCoreFileAndNoDumpableProcess()
    {
        QVERIFY(disableCoreDumps());
        rlimit limit{};
        QCOMPARE(getrlimit(RLIMIT_CORE, &limit), 0);
        QCOMPARE(limit.rlim_cur, rlim_t(0));
        QCOMPARE(limit.rlim_max, rlim_t(0));
        QCOMPARE(prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
    }
};

} // namespace test_core_dumps

QUILLBOX_TEST_MAIN(test_core_dumps::TestCoreDumps)
#include "test_core_dumps.moc"
