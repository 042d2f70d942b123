/*
 * Checks that selecting text in a secret field never places it in the X11 primary selection, while
 * a plain QLineEdit selected the same way does, which shows the check can see a published
 * selection. Each row seeds the selection with other text and shows a field holding the secret. It
 * selects the text with one gesture, lets events run and reads the selection back. The whole test
 * is skipped where the clipboard has no primary selection.
 */
#include "platform_fixture.h"
#include "test_program.h"
#include "ui/clipboard/secret_line_edit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace test_secret_line_edit_selection {

// A secret selected in the field stays out of the X11 primary selection, where nothing would wipe
// it. A plain line edit shows that the check sees a published selection.
class TestSecretLineEditSelection : public QObject
{
    Q_OBJECT

    enum class Gesture { MouseDrag, DoubleClick, ShiftEnd, SelectAll };

    // Every gesture leaves some text selected: the drag spans nearly the full width at mid height,
    // the double click lands on the first word near the left edge, Shift+End extends from position
    // 0, and Ctrl+A selects everything.
    static void select(QLineEdit& field, Gesture gesture)
    {
        const int y = field.height() / 2;
        switch (gesture) {
        case Gesture::MouseDrag:
            QTest::mousePress(&field, Qt::LeftButton, {}, QPoint(2, y));
            QTest::mouseMove(&field, QPoint(field.width() - 2, y));
            QTest::mouseRelease(&field, Qt::LeftButton, {}, QPoint(field.width() - 2, y));
            break;
        case Gesture::DoubleClick:
            QTest::mouseDClick(&field, Qt::LeftButton, {}, QPoint(8, y));
            break;
        case Gesture::ShiftEnd:
            field.setCursorPosition(0);
            QTest::keyClick(&field, Qt::Key_End, Qt::ShiftModifier);
            break;
        case Gesture::SelectAll:
            QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
            break;
        }
    }

private slots:
    void initTestCase()
    {
        if (!QGuiApplication::clipboard()->supportsSelection())
            QSKIP("this display has no primary selection");
    }

    void aSelectionIsNeverPublished_data()
    {
        QTest::addColumn<bool>("secret");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<bool>("published");
        QTest::newRow("plain field, mouse drag") << false << Gesture::MouseDrag << true;
        QTest::newRow("secret field, mouse drag") << true << Gesture::MouseDrag << false;
        QTest::newRow("secret field, double click") << true << Gesture::DoubleClick << false;
        QTest::newRow("secret field, shift and end") << true << Gesture::ShiftEnd << false;
        QTest::newRow("secret field, select all") << true << Gesture::SelectAll << false;
    }

    void aSelectionIsNeverPublished()
    {
        QFETCH(bool, secret);
        QFETCH(Gesture, gesture);
        QFETCH(bool, published);
        PlatformFixture platform;
        // Seeding the selection first means a secret row fails only if the secret itself shows up
        // there, not because of text left from an earlier row.
        QGuiApplication::clipboard()->setText(QStringLiteral("selected elsewhere"), QClipboard::Selection);
        // Both field types are held as QLineEdit, so only the field's class differs between rows.
        std::unique_ptr<QLineEdit> field = secret ? std::make_unique<SecretLineEdit>() : std::make_unique<QLineEdit>();
        field->setText(QStringLiteral("hunter2"));
        field->resize(200, 32);
        field->show();
        QVERIFY(QTest::qWaitForWindowExposed(field.get()));

        select(*field, gesture);
        // Lets the clipboard take in any selection change before it is read.
        QCoreApplication::processEvents();

        // Guards against a gesture that selected nothing, which would let the secret rows pass
        // without testing anything.
        QVERIFY(field->hasSelectedText());
        const QString selection = QGuiApplication::clipboard()->text(QClipboard::Selection);
        // A plain field must publish exactly its selected text; a secret field only must not
        // publish the secret, and the selection is printed if it does.
        if (published)
            QCOMPARE(selection, field->selectedText());
        else
            QVERIFY2(!selection.contains(QStringLiteral("hunter2")), qPrintable(selection));
    }
};

} // namespace test_secret_line_edit_selection

QUILLBOX_TEST_MAIN(test_secret_line_edit_selection::TestSecretLineEditSelection)
#include "test_secret_line_edit_selection.moc"
