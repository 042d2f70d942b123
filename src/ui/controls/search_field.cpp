#include "ui/controls/search_field.h"

#include "app_localizations.h"
#include "core/l10n/localizations_holder.h"
#include "ui/theme/app_colors.h"
#include "ui/theme/app_icons.h"

#include <QAbstractItemView>
#include <QAction>
#include <QColor>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>

namespace SearchField {

namespace {

constexpr char kIconAction[] = "searchFieldIcon";
// The name Qt gives the action of a line edit's clear button.
constexpr char kClearAction[] = "_q_qlineeditclearaction";

// Qt makes a button for each action of a line edit, named only by the action's text, which icons
// have none of. The clear button comes and goes with the text, so each new one is named as it is
// polished for showing.
class ButtonNames : public QObject
{
public:
    explicit ButtonNames(QLineEdit* field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && (event->type() == QEvent::ChildPolished || event->type() == QEvent::LanguageChange))
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        const AppLocalizations& texts = LocalizationsHolder::of(m_field);
        for (auto* button : m_field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
            const QAction* action = button->defaultAction();
            if (!action)
                continue;
            if (action->objectName() == QLatin1String(kClearAction))
                button->setAccessibleName(texts.vaultClearSearchTooltip());
            else if (action->objectName() == QLatin1String(kIconAction))
                button->setAccessibleName(texts.commonSearch());
        }
    }

    QLineEdit* m_field;
};

QToolButton* clearButtonOf(const QLineEdit* field)
{
    for (auto* button : field->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        if (button->defaultAction() && button->defaultAction()->objectName() == QLatin1String(kClearAction))
            return button;
    }
    return nullptr;
}

bool isPlainEscape(const QEvent* event)
{
    const auto* key = static_cast<const QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
}

// Escape empties a search that holds text before anything around the field hears it: a sheet's
// or a dialog's Escape, a key or a shortcut alike, then needs a second press to leave.
class ClearOnEscape : public QObject
{
public:
    explicit ClearOnEscape(QLineEdit* field) : QObject(field), m_field(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field || m_field->text().isEmpty())
            return false;
        if (event->type() == QEvent::ShortcutOverride && isPlainEscape(event)) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && isPlainEscape(event)) {
            m_field->clear();
            return true;
        }
        return false;
    }

private:
    QLineEdit* m_field;
};

// Qt keeps a line edit's clear button out of the Tab cycle. Where Escape leaves, the button is a
// stop right after the field for as long as the field holds text, and once it has cleared the
// field the focus goes back to the field; while there is nothing to clear, Tab passes it by.
class ClearButtonStop : public QObject
{
public:
    explicit ClearButtonStop(QLineEdit* field) : QObject(field), m_field(field)
    {
        field->installEventFilter(this);
        connect(field, &QLineEdit::textChanged, this, &ClearButtonStop::apply);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_field && event->type() == QEvent::ChildPolished)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        QToolButton* button = clearButtonOf(m_field);
        if (!button)
            return;
        const bool clearable = !m_field->text().isEmpty();
        if (!clearable && button->hasFocus())
            m_field->setFocus(Qt::OtherFocusReason);
        button->setFocusPolicy(clearable ? Qt::TabFocus : Qt::NoFocus);
        if (clearable && m_field->nextInFocusChain() != button)
            QWidget::setTabOrder(m_field, button);
    }

    QLineEdit* m_field;
};

class ResultKeys : public QObject
{
public:
    ResultKeys(QLineEdit* field, QAbstractItemView* results) : QObject(field), m_field(field), m_results(results)
    {
        field->installEventFilter(this);
        QAbstractItemModel* model = results->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &ResultKeys::markFirst);
        connect(model, &QAbstractItemModel::modelReset, this, &ResultKeys::markFirst);
        markFirst();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field || event->type() != QEvent::KeyPress || !m_results->isVisible())
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        const QModelIndex current = m_results->currentIndex();
        if (!current.isValid())
            return false;
        if (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier) {
            m_results->setFocus(Qt::TabFocusReason);
            return true;
        }
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            emit m_results->activated(current);
            return true;
        }
        return false;
    }

private:
    void markFirst()
    {
        const QAbstractItemModel* model = m_results->model();
        if (!m_results->currentIndex().isValid() && model->rowCount() > 0)
            m_results->setCurrentIndex(model->index(0, 0));
    }

    QLineEdit* m_field;
    QAbstractItemView* m_results;
};

// Fills the field's rectangle with the colour it stands on before the field paints itself over it,
// so that the corners its rounding leaves show that colour and the field covers its rectangle: a
// widget that covers its rectangle repaints alone. Focused, the field blinks its cursor twice a
// second for as long as the app is left alone; else each blink would repaint, under the cursor,
// every widget from the window down.
class Ground : public QObject
{
public:
    Ground(QLineEdit* field, const QColor& color) : QObject(field), m_field(field), m_color(color)
    {
        field->setAttribute(Qt::WA_OpaquePaintEvent);
        field->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_field)
            return false;
        if (event->type() != QEvent::Paint)
            return false;
        QPainter(m_field).fillRect(static_cast<QPaintEvent*>(event)->rect(), m_color);
        // A style sheet takes the promise back whenever it polishes the field again, as it does
        // when the focus comes or goes; the next paint gives it once more.
        if (!m_field->testAttribute(Qt::WA_OpaquePaintEvent))
            m_field->setAttribute(Qt::WA_OpaquePaintEvent);
        return false;
    }

private:
    QLineEdit* m_field;
    QColor m_color;
};

} // namespace

void decorate(QLineEdit* field, AccessibleControl::Message name, Clearing clearing)
{
    QAction* icon =
        field->addAction(AppIcons::icon(AppIcon::Search, AppColors::onSurfaceVariant()), QLineEdit::LeadingPosition);
    icon->setObjectName(QLatin1String(kIconAction));
    AccessibleControl::nameAfter(field, name);
    new ButtonNames(field);
    if (clearing == Clearing::ByEscape)
        new ClearOnEscape(field);
    else
        new ClearButtonStop(field);
}

void leadInto(QLineEdit* field, QAbstractItemView* results)
{
    new ResultKeys(field, results);
}

void paintGround(QLineEdit* field, const QColor& ground)
{
    new Ground(field, ground);
}

} // namespace SearchField
