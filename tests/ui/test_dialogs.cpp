/*
 * Checks the modal dialogs and the bottom sheet as they sit over a page held by a Navigator.
 * Screen builds a shown window whose navigator holds one page with a focused field and a button.
 * Answers spies on a ConfirmDialog's confirmed, cancelled and finished signals. The cases drive
 * dialogs with clicks and keys and check the answers, where focus goes and returns, how the scrim
 * takes clicks, how a dialog follows or outlives its parent, how text is shown, and where the
 * sheet sits and how large it is.
 */
#include "test_program.h"
#include "ui/controls/ui_animations.h"
#include "ui/dialogs/bottom_sheet.h"
#include "ui/dialogs/confirm_dialog.h"
#include "ui/dialogs/dialog_card.h"
#include "ui/dialogs/message_dialog.h"
#include "ui/navigation/navigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace test_dialogs {

namespace {

// A window with a navigator holding one page, which has a field (focused) and a button.
struct Screen
{
    // Members are built in declaration order, so the window exists before the navigator takes it
    // as parent; the page stays unparented until the constructor pushes it.
    QWidget window;
    Navigator* navigator = new Navigator(&window);
    QWidget* page = new QWidget;
    QLineEdit* field = new QLineEdit(page);
    QPushButton* pageButton = new QPushButton(QStringLiteral("Under"), page);

    // Only sheetIsAnchoredAtTheBottom passes its own width; every other case uses 900.
    explicit Screen(int width = 900)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(field);
        pageLayout->addWidget(pageButton);
        pageLayout->addStretch();
        navigator->push(page);
        window.resize(width, 700);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The field holds the focus before any dialog opens, so cases can check that closing gives
        // it back there.
        field->setFocus();
    }

    ConfirmDialog* confirm(QWidget* parent = nullptr)
    {
        // The parent defaults to the page; the message holds markup on purpose, and
        // textsAreShownAsPlainText expects to see it verbatim.
        return new ConfirmDialog(parent ? parent : page, QStringLiteral("Delete Category"),
                                 QStringLiteral("<b>Work</b> goes with its entries."), QStringLiteral("Cancel"),
                                 QStringLiteral("Delete"), ConfirmDialog::Style::Destructive);
    }

    // Clicks whatever lies at the window's top left corner, where no dialog or sheet reaches.
    void clickScrim()
    {
        // The corner is found in window coordinates and mapped into the hit widget's own, which
        // mouseClick takes.
        const QPoint corner(5, 5);
        QWidget* target = window.childAt(corner);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&window, corner));
    }
};

// Records the answers of a confirm dialog.
struct Answers
{
    QSignalSpy confirmed;
    QSignalSpy cancelled;
    QSignalSpy finished;

    explicit Answers(ConfirmDialog* dialog)
        : confirmed(dialog, &ConfirmDialog::confirmed), cancelled(dialog, &ConfirmDialog::cancelled),
          finished(dialog, &ConfirmDialog::finished)
    {
    }

    // Counts only the two answers; finished follows either one and is checked on its own.
    int total() const { return static_cast<int>(confirmed.count() + cancelled.count()); }
};

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private slots:
    // Animations stay off for every case, so visibility, focus and geometry are checked right
    // after each step.
    void initTestCase() { UiAnimations::setEnabled(false); }

    void confirmDialogAnswersOnceAndGoesAway_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirm") << QStringLiteral("confirmDialogConfirm") << true;
        QTest::newRow("cancel") << QStringLiteral("confirmDialogCancel") << false;
    }

    void confirmDialogAnswersOnceAndGoesAway()
    {
        QFETCH(QString, button);
        QFETCH(bool, confirmed);
        Screen screen;
        const QPointer<ConfirmDialog> dialog = screen.confirm();
        Answers answers(dialog);
        dialog->open();

        auto* target = dialog->findChild<QPushButton*>(button);
        // Clicking the same button twice must still give one answer and one finished, carrying
        // true only for confirm.
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::mouseClick(target, Qt::LeftButton);
        QCOMPARE(answers.confirmed.count(), confirmed ? 1 : 0);
        QCOMPARE(answers.cancelled.count(), confirmed ? 0 : 1);
        QCOMPARE(answers.finished.count(), 1);
        QCOMPARE(answers.finished.at(0).at(0).toBool(), confirmed);
        // The QPointer turns null once the dialog is deleted; QTRY allows for a deletion that
        // happens later.
        QTRY_VERIFY2(dialog.isNull(), "the dialog must delete itself after answering");
    }

    // Every question here guards a step that cannot be undone: the keyboard reaches the confirm
    // action only on purpose, never by pressing Return once more.
    void keysAnswerOnTheSafeChoice_data()
    {
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("escape cancels") << true << QList<int>{Qt::Key_Escape} << false;
        // The second Return comes after the first has answered, so one cancel is all that may be
        // recorded.
        QTest::newRow("return, return cancels a deletion")
            << true << QList<int>{Qt::Key_Return, Qt::Key_Return} << false;
        QTest::newRow("return, return cancels a confirmation")
            << false << QList<int>{Qt::Key_Return, Qt::Key_Return} << false;
        QTest::newRow("enter cancels") << true << QList<int>{Qt::Key_Enter} << false;
        QTest::newRow("space cancels") << true << QList<int>{Qt::Key_Space} << false;
        // Tab moves the focus from Cancel to the confirm button, the only keyboard path to
        // confirming here.
        QTest::newRow("tab to the deletion, return") << true << QList<int>{Qt::Key_Tab, Qt::Key_Return} << true;
    }

    void keysAnswerOnTheSafeChoice()
    {
        QFETCH(bool, destructive);
        QFETCH(QList<int>, keys);
        QFETCH(bool, confirmed);
        Screen screen;
        auto* dialog = new ConfirmDialog(
            screen.page, QStringLiteral("Delete Category"), QStringLiteral("Sure?"), QStringLiteral("Cancel"),
            QStringLiteral("Delete"), destructive ? ConfirmDialog::Style::Destructive : ConfirmDialog::Style::Normal);
        Answers answers(dialog);
        dialog->open();
        // Whatever the style, opening puts the focus on the cancel button.
        QCOMPARE(screen.window.focusWidget(), dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogCancel")));

        // Each key goes to whatever has focus at that moment, so a Tab's move is honoured by the
        // next key.
        for (const int key : keys)
            QTest::keyClick(screen.window.focusWidget(), Qt::Key(key));
        QCOMPARE(answers.confirmed.count(), confirmed ? 1 : 0);
        QCOMPARE(answers.cancelled.count(), confirmed ? 0 : 1);
    }

    void focusMovesIntoTheDialogAndBack()
    {
        Screen screen;
        ConfirmDialog* dialog = screen.confirm();
        dialog->open();

        // Tab cycles inside the dialog and never reaches the page under it.
        for (int step = 0; step < 4; ++step) {
            QTest::keyClick(screen.window.focusWidget(), Qt::Key_Tab);
            QVERIFY(dialog->isAncestorOf(screen.window.focusWidget()));
        }
        // Escape closes the dialog, and the focus returns to the field that held it before
        // opening.
        QTest::keyClick(screen.window.focusWidget(), Qt::Key_Escape);
        QCOMPARE(screen.window.focusWidget(), screen.field);
    }

    void theScrimKeepsClicksFromThePage()
    {
        Screen screen;
        ConfirmDialog* dialog = screen.confirm();
        dialog->open();
        // At the page button's centre, in window coordinates, the widget found while the dialog is
        // open must be the overlay, not the button.
        const QPoint onButton = screen.pageButton->mapTo(&screen.window, screen.pageButton->rect().center());
        QWidget* hit = screen.window.childAt(onButton);
        QVERIFY(hit);
        QCOMPARE(hit->objectName(), QStringLiteral("modalOverlay"));
    }

    void scrimAndEscapeFollowTheDialogsSay_data()
    {
        QTest::addColumn<bool>("dismissible");
        QTest::addColumn<bool>("scrimDismisses");
        QTest::addColumn<int>("answersAfterScrim");
        QTest::addColumn<int>("answersAfterEscape");
        // By default only Escape dismisses; scrim clicks dismiss when allowed; an undismissible
        // dialog ignores both whatever its scrim setting.
        QTest::newRow("default: only escape") << true << false << 0 << 1;
        QTest::newRow("scrim allowed") << true << true << 1 << 1;
        QTest::newRow("not dismissible") << false << true << 0 << 0;
    }

    void scrimAndEscapeFollowTheDialogsSay()
    {
        QFETCH(bool, dismissible);
        QFETCH(bool, scrimDismisses);
        QFETCH(int, answersAfterScrim);
        QFETCH(int, answersAfterEscape);
        Screen screen;
        ConfirmDialog* dialog = screen.confirm();
        dialog->setScrimDismisses(scrimDismisses);
        dialog->setDismissible(dismissible);
        Answers answers(dialog);
        dialog->open();

        screen.clickScrim();
        QCOMPARE(answers.total(), answersAfterScrim);
        // A scrim dismissal counts as a cancel.
        QCOMPARE(answers.cancelled.count(), answersAfterScrim);
        // Escape is tried only when the scrim left the dialog unanswered.
        if (answersAfterScrim == 0) {
            QTest::keyClick(screen.window.focusWidget(), Qt::Key_Escape);
            QCOMPARE(answers.total(), answersAfterEscape);
        }
        if (!dismissible) {
            QVERIFY(dialog->isVisible());
            // Its buttons still answer; the focus opens on the safe one.
            QTest::keyClick(screen.window.focusWidget(), Qt::Key_Return);
            QCOMPARE(answers.cancelled.count(), 1);
            QCOMPARE(answers.total(), 1);
        }
    }

    void noAnswerOnceTheParentIsGone_data()
    {
        QTest::addColumn<bool>("popped");
        QTest::newRow("page popped") << true;
        QTest::newRow("page deleted") << false;
    }

    void noAnswerOnceTheParentIsGone()
    {
        QFETCH(bool, popped);
        Screen screen;
        // The dialog's parent is a button on a second pushed page, so removing that page takes the
        // parent along.
        auto* pushed = new QWidget;
        auto* opener = new QPushButton(pushed);
        screen.navigator->push(pushed);
        const QPointer<ConfirmDialog> dialog = screen.confirm(opener);
        Answers answers(dialog);
        dialog->open();

        if (popped) {
            // Popping hides the dialog at once; its deletion may follow later, hence QTRY.
            screen.navigator->pop();
            QVERIFY(!dialog->isVisible());
            QTRY_VERIFY(dialog.isNull());
        } else {
            // Deleting the parent deletes its child dialog at once.
            delete opener;
            QVERIFY(dialog.isNull());
        }
        // Neither Escape nor one more turn of the event loop may then bring a late answer or
        // finished.
        QTest::keyClick(&screen.window, Qt::Key_Escape);
        QTest::qWait(0);
        QCOMPARE(answers.total(), 0);
        QCOMPARE(answers.finished.count(), 0);
    }

    void aHandlerMayDeleteTheParent()
    {
        Screen screen;
        auto* pushed = new QWidget;
        screen.navigator->push(pushed);
        const QPointer<ConfirmDialog> dialog = screen.confirm(pushed);
        QSignalSpy finished(dialog, &ConfirmDialog::finished);
        // The confirmed handler deletes the dialog's own parent, and with it the dialog, while the
        // click is still being handled.
        connect(dialog, &ConfirmDialog::confirmed, pushed, [pushed] { delete pushed; });
        dialog->open();

        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("confirmDialogConfirm")), Qt::LeftButton);
        QVERIFY(dialog.isNull());
        // The dialog is gone before finished could be sent, so none arrives.
        QCOMPARE(finished.count(), 0);
    }

    void aDialogOverAPageStaysWithItWhenAnotherPageIsPushed()
    {
        Screen screen;
        ConfirmDialog* dialog = screen.confirm();
        dialog->open();
        // A page pushed over the dialog's page hides the dialog; popping back shows it again,
        // still open.
        screen.navigator->push(new QWidget);
        QVERIFY(!dialog->isVisible());
        screen.navigator->pop();
        QVERIFY(dialog->isVisible());
    }

    void acceptGuardKeepsTheDialogOpen()
    {
        Screen screen;
        auto* dialog = new DialogCard(screen.page, QStringLiteral("Rename"));
        auto* name = new QLineEdit;
        dialog->setContent(name);
        dialog->addAction(QStringLiteral("Cancel"), DialogCard::ActionRole::Reject, QStringLiteral("renameCancel"));
        dialog->addAction(QStringLiteral("Save"), DialogCard::ActionRole::Accept, QStringLiteral("renameSave"));
        // The guard is asked on each accept and refuses an empty name.
        dialog->setAcceptGuard([name] { return !name->text().isEmpty(); });
        QSignalSpy accepted(dialog, &DialogCard::accepted);
        dialog->open();
        // Opening focuses the content field, not an action button.
        QCOMPARE(screen.window.focusWidget(), name);

        // Return with the name empty passes through the guard and is refused, so the dialog stays
        // open.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(dialog->isVisible());
        QTest::keyClicks(name, QStringLiteral("Work"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(accepted.count(), 1);
    }

    void enterInAMultiLineFieldStaysInTheField()
    {
        Screen screen;
        auto* dialog = new DialogCard(screen.page, QStringLiteral("Notes"));
        auto* notes = new QPlainTextEdit;
        dialog->setContent(notes);
        dialog->addAction(QStringLiteral("Save"), DialogCard::ActionRole::Accept, QStringLiteral("notesSave"));
        QSignalSpy accepted(dialog, &DialogCard::accepted);
        dialog->open();

        // In a multi-line edit Return inserts a line break instead of accepting.
        QTest::keyClick(notes, Qt::Key_Return);
        QCOMPARE(accepted.count(), 0);
        QCOMPARE(notes->toPlainText(), QStringLiteral("\n"));
    }

    void textsAreShownAsPlainText()
    {
        Screen screen;
        ConfirmDialog* dialog = screen.confirm();
        dialog->open();
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("dialogMessage"));
        // Plain text format shows the markup in the message literally, not as bold text.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        QCOMPARE(message->text(), QStringLiteral("<b>Work</b> goes with its entries."));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->textFormat(), Qt::PlainText);
    }

    // A Latin title such as an e-mail address would otherwise stand at the left of a right-to-left dialog.
    void aTitleStandsAtTheLeadingEdgeWhateverItsScript_data()
    {
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::addColumn<Qt::Alignment>("side");
        QTest::newRow("left to right") << Qt::LeftToRight << Qt::Alignment(Qt::AlignLeft);
        QTest::newRow("right to left") << Qt::RightToLeft << Qt::Alignment(Qt::AlignRight);
    }

    void aTitleStandsAtTheLeadingEdgeWhateverItsScript()
    {
        QFETCH(Qt::LayoutDirection, direction);
        QFETCH(Qt::Alignment, side);
        Screen screen;
        screen.window.setLayoutDirection(direction);
        auto* dialog = new DialogCard(screen.page, QStringLiteral("example@gmail.com"));
        dialog->open();
        const QLabel* title = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"));
        // The mask keeps the horizontal bits and the absolute flag; right to left must give
        // AlignRight with AlignAbsolute, so the title keeps the leading edge whatever its own
        // script.
        QCOMPARE(title->alignment() & (Qt::AlignHorizontal_Mask | Qt::AlignAbsolute), side | Qt::AlignAbsolute);
        dialog->reject();
    }

    void messageDialogFinishesWithItsButton()
    {
        Screen screen;
        const QPointer<MessageDialog> dialog =
            new MessageDialog(screen.page, QStringLiteral("Done"), QStringLiteral("Saved."), QStringLiteral("OK"));
        QSignalSpy finished(dialog, &DialogCard::finished);
        dialog->open();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("messageDialogButton")), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        // The button finishes the dialog once, and the dialog then deletes itself.
        QTRY_VERIFY(dialog.isNull());
    }

    void sheetIsAnchoredAtTheBottom_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("sheetWidth");
        // The rows straddle 768: up to 768 the sheet spans the whole width, from 769 it is capped
        // at 640.
        QTest::newRow("narrow: full width") << 768 << 768;
        QTest::newRow("wide: at most 640") << 769 << 640;
        QTest::newRow("very wide") << 1400 << 640;
    }

    void sheetIsAnchoredAtTheBottom()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, sheetWidth);
        Screen screen(windowWidth);
        auto* sheet = new BottomSheet(screen.page, QStringLiteral("Account"));
        sheet->setContent(new QLineEdit);
        sheet->open();

        QCOMPARE(sheet->width(), sheetWidth);
        const QRect inPage(sheet->mapTo(screen.page, QPoint(0, 0)), sheet->size());
        // QRect::bottom is top plus height minus one, so this puts the sheet's last row on the
        // page's last row.
        QCOMPARE(inPage.bottom(), screen.page->height() - 1);
        // Centred within one pixel, since halving an odd leftover width cannot split it evenly.
        QVERIFY(qAbs(inPage.center().x() - screen.page->width() / 2) <= 1);
        QVERIFY(sheet->height() < screen.page->height());
    }

    void sheetClosesOnceWhoeverClosesIt_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("close button") << QStringLiteral("button");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("scrim") << QStringLiteral("scrim");
        QTest::newRow("page") << QStringLiteral("page");
    }

    void sheetClosesOnceWhoeverClosesIt()
    {
        QFETCH(QString, how);
        Screen screen;
        const QPointer<BottomSheet> sheet = new BottomSheet(screen.page, QStringLiteral("Account"));
        auto* field = new QLineEdit;
        sheet->setContent(field);
        QSignalSpy closed(sheet, &BottomSheet::closed);
        sheet->open();
        QCOMPARE(screen.window.focusWidget(), field);

        // Four ways to close: the close button, Escape in the field, a scrim click, or dismiss
        // called by the page's own code.
        if (how == QLatin1String("button"))
            QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("bottomSheetClose")), Qt::LeftButton);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(field, Qt::Key_Escape);
        else if (how == QLatin1String("scrim"))
            screen.clickScrim();
        else
            sheet->dismiss();
        // A second dismiss after the sheet has closed must not report closed again.
        sheet->dismiss();
        QCOMPARE(closed.count(), 1);
        // Closing gives the focus back to the page's field.
        QCOMPARE(screen.window.focusWidget(), screen.field);
        QTRY_VERIFY(sheet.isNull());
    }

    void undismissibleSheetIgnoresEscapeAndScrim()
    {
        Screen screen;
        auto* sheet = new BottomSheet(screen.page, QStringLiteral("Import"));
        sheet->setContent(new QLineEdit);
        sheet->setDismissible(false);
        QSignalSpy closed(sheet, &BottomSheet::closed);
        sheet->open();
        // Neither Escape nor a scrim click closes an undismissible sheet.
        QTest::keyClick(screen.window.focusWidget(), Qt::Key_Escape);
        screen.clickScrim();
        QCOMPARE(closed.count(), 0);
        QVERIFY(sheet->isVisible());
    }

    // A sheet that holds what was typed, asked at the click, stays open on a click outside it; Escape
    // and its close button still close it.
    void aSheetHoldingTypedTextStaysOpenOnAClickOutside_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("scrim, typed") << QStringLiteral("scrim") << true << false;
        QTest::newRow("scrim, nothing typed") << QStringLiteral("scrim") << false << true;
        QTest::newRow("escape, typed") << QStringLiteral("escape") << true << true;
        QTest::newRow("close button, typed") << QStringLiteral("button") << true << true;
    }

    void aSheetHoldingTypedTextStaysOpenOnAClickOutside()
    {
        QFETCH(QString, how);
        QFETCH(bool, typed);
        QFETCH(bool, closes);
        Screen screen;
        auto* sheet = new BottomSheet(screen.page, QStringLiteral("Account"));
        auto* field = new QLineEdit;
        sheet->setContent(field);
        // The predicate is asked at the click, so text typed after opening counts.
        sheet->setKeptOnClickOutside([field] { return !field->text().isEmpty(); });
        QSignalSpy closed(sheet, &BottomSheet::closed);
        sheet->open();
        if (typed)
            QTest::keyClicks(field, QStringLiteral("typed"));

        if (how == QLatin1String("scrim"))
            screen.clickScrim();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(field, Qt::Key_Escape);
        else
            QTest::mouseClick(sheet->findChild<QWidget*>(QStringLiteral("bottomSheetClose")), Qt::LeftButton);
        // Only a scrim click with text typed keeps the sheet open; Escape and the close button
        // close it regardless.
        QCOMPARE(closed.count(), closes ? 1 : 0);
        if (!closes) {
            QVERIFY(sheet->isVisible());
            // A kept sheet also keeps the focus in its field.
            QCOMPARE(screen.window.focusWidget(), field);
        }
    }

    void sheetGrowsWithItsContent()
    {
        Screen screen;
        auto* sheet = new BottomSheet(screen.page, QStringLiteral("Import"));
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        auto* extra = new QPlainTextEdit;
        // A fixed height of 200 lets the growth be checked as at least before plus 200.
        extra->setFixedHeight(200);
        extra->hide();
        layout->addWidget(new QLineEdit);
        layout->addWidget(extra);
        sheet->setContent(content);
        sheet->open();
        const int before = sheet->height();

        // Showing the hidden part enlarges the content; the sheet must grow with it and stay on
        // the page's bottom edge.
        extra->show();
        QTRY_VERIFY(sheet->height() >= before + 200);
        const QRect inPage(sheet->mapTo(screen.page, QPoint(0, 0)), sheet->size());
        QCOMPARE(inPage.bottom(), screen.page->height() - 1);
    }
};

} // namespace test_dialogs

QUILLBOX_TEST_MAIN(test_dialogs::TestDialogs)
#include "test_dialogs.moc"
