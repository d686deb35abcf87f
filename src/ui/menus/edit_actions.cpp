#include "ui/menus/edit_actions.hpp"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <set>

#include "core/clipboard/paste_messages.hpp"
#include "core/clipboard/row_clipboard.hpp"
#include "core/i18n/translate.hpp"
#include "core/persistence/project_file.hpp"
#include "ui/layout/store_view.hpp"
#include "ui/menus/shortcut_menu.hpp"
#include "ui/workspace/chain_table.hpp"

namespace zelkora {

namespace {

bool isInside(QWidget* w, QWidget* ancestor) {
    for (; w; w = w->parentWidget())
        if (w == ancestor) return true;
    return false;
}

bool isTextField(QObject* o) {
    return qobject_cast<QLineEdit*>(o) || qobject_cast<QTextEdit*>(o) || qobject_cast<QPlainTextEdit*>(o) ||
           qobject_cast<QAbstractSpinBox*>(o);
}

// Bytes of the clipboard that are not UTF-8 (Latin-1 from an older program, say) reach us as
// U+FFFD, the replacement character: their number.
std::size_t replacementCount(std::string_view text) {
    constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::size_t count = 0;
    for (std::size_t at = text.find(REPLACEMENT); at != std::string_view::npos;
         at = text.find(REPLACEMENT, at + REPLACEMENT.size()))
        ++count;
    return count;
}

// A text field's own history ends where the project's takes over: a redo there afterwards would
// bring back typing that the project's undo already took back.
void forgetFieldHistory() {
    if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        const int cursor = edit->cursorPosition();
        const QSignalBlocker quiet(edit);
        edit->setText(edit->text());
        edit->setCursorPosition(cursor);
    }
}

}  // namespace

EditActions::EditActions(AppStore& store, HostServices& host, QWidget* window)
    : QObject(window), store_(store), host_(host), window_(window) {
    menu_ = new ShortcutMenu(window);
    undo_ = menu_->addAction(QString());
    undo_->setObjectName(QStringLiteral("editUndo"));
    redo_ = menu_->addAction(QString());
    redo_->setObjectName(QStringLiteral("editRedo"));
    menu_->addSeparator();
    copy_ = menu_->addAction(QString());
    paste_ = menu_->addAction(QString());
    connect(undo_, &QAction::triggered, this, &EditActions::undo);
    connect(redo_, &QAction::triggered, this, &EditActions::redo);
    connect(copy_, &QAction::triggered, this, &EditActions::copyRows);
    connect(paste_, &QAction::triggered, this, &EditActions::pasteRows);
    // The step names change with the project, its file or the edited chain; the texts with the locale.
    subscription_ =
        store_.subscribe(field::Project | field::ProjectFilePath | field::ActiveChainId | field::Locale,
                         [this](FieldMask) { retranslate(); });
    // Leaving a field ends its typing step.
    connect(qApp, &QApplication::focusChanged, this, [this] { store_.endTypingStep(); });
    qApp->installEventFilter(this);
    retranslate();
}

EditActions::~EditActions() { qApp->removeEventFilter(this); }

void EditActions::addMenuTo(QMenuBar* bar, QAction* before) {
    bar->insertMenu(before, menu_);
    retranslate();
}

void EditActions::retranslate() {
    const std::string& locale = store_.state().locale;
    menu_->setTitle(uiText(store_, "menu.edit"));
    // The shortcut column follows the tab, as in the other menus.
    auto label = [&](const char* plain, const char* named, const std::string& step, const char* keys) {
        const std::string text = step.empty() ? translate(locale, plain)
                                              : translate(locale, named, {{"step", translate(locale, step)}});
        return QString::fromStdString(text) + u'\t' + QLatin1String(keys);
    };
    undo_->setText(label("menu.undo", "menu.undoStep", store_.undoStepName(), "Ctrl+Z"));
    redo_->setText(label("menu.redo", "menu.redoStep", store_.redoStepName(), "Ctrl+Shift+Z"));
    undo_->setEnabled(store_.canUndo());
    redo_->setEnabled(store_.canRedo());
    copy_->setText(uiText(store_, "menu.copyRows"));
    paste_->setText(uiText(store_, "menu.pasteRows"));
}

void EditActions::undo() {
    forgetFieldHistory();
    store_.endTypingStep();
    store_.undo();
}

void EditActions::redo() {
    forgetFieldHistory();
    store_.endTypingStep();
    store_.redo();
}

ChainTable* EditActions::table() const { return window_ ? window_->findChild<ChainTable*>() : nullptr; }

void EditActions::copyRows() {
    const auto& rows = activeRows(store_.state());
    std::vector<ChainRow> copied;
    const ChainTable* t = table();
    const std::vector<std::string> selected = t ? t->selectedRowIds() : std::vector<std::string>{};
    if (selected.empty()) {
        copied = rows.toVector();
    } else {
        const std::set<std::string> ids(selected.begin(), selected.end());
        for (const ChainRow& r : rows)
            if (ids.count(r.id)) copied.push_back(r);
    }
    QGuiApplication::clipboard()->setText(
        QString::fromStdString(formatClipboardRows(copied, store_.state().locale)));
}

std::vector<std::string> EditActions::selectedRows() const {
    const ChainTable* t = table();
    return t ? t->selectedRowIds() : std::vector<std::string>{};
}

void EditActions::cutRows() {
    const std::vector<std::string> ids = selectedRows();
    if (ids.empty()) return;
    copyRows();
    store_.endTypingStep();
    store_.removeChainRows(ids, true);
}

void EditActions::deleteRows() {
    const std::vector<std::string> ids = selectedRows();
    if (ids.empty()) return;
    store_.endTypingStep();
    store_.removeChainRows(ids);
}

// Whether the project can take that many more rows; if not the user is told, and nothing is added.
bool EditActions::roomFor(std::size_t count, const QString& title) {
    if (count <= roomForRows(store_.state())) return true;
    const std::string& locale = store_.state().locale;
    host_.messageBox(title,
                     QString::fromStdString(translate(locale, "rows.projectFull",
                                                      {{"limit", static_cast<double>(MAX_FILE_ROWS)},
                                                       {"count", static_cast<double>(count)}})),
                     MessageKind::Warning);
    return false;
}

void EditActions::duplicateRows() {
    const std::vector<std::string> ids = selectedRows();
    if (ids.empty()) return;
    store_.endTypingStep();
    if (!roomFor(ids.size(), catalogueText(store_.state().locale, "rows.duplicate"))) return;
    const std::size_t before = activeRows(store_.state()).size();
    // The copies come after the last selected row: find where that is now.
    std::size_t at = 0;
    const auto& rows = activeRows(store_.state());
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == ids.back()) at = i + 1;
    store_.duplicateChainRows(ids);
    const std::size_t added = activeRows(store_.state()).size() - before;
    if (ChainTable* t = table(); t && added > 0)
        t->selectRange(static_cast<int>(at), static_cast<int>(at + added) - 1);
}

void EditActions::showRowMenu(QPoint globalPos) {
    const bool any = !selectedRows().empty();
    QMenu menu(window_);
    const std::string& locale = store_.state().locale;
    // Shortcuts shown beside the entries, as in the Edit menu.
    auto add = [&](const char* key, const char* keys, bool enabled, void (EditActions::*act)()) {
        QAction* a = menu.addAction(catalogueText(locale, key) + u'\t' + QLatin1String(keys));
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, act);
    };
    add("rows.cut", "Ctrl+X", any, &EditActions::cutRows);
    add("rows.copy", "Ctrl+C", true, &EditActions::copyRows);
    add("rows.paste", "Ctrl+V", true, &EditActions::pasteRows);
    menu.addSeparator();
    add("rows.delete", "Del", any, &EditActions::deleteRows);
    add("rows.duplicate", "Ctrl+D", any, &EditActions::duplicateRows);
    menu.exec(globalPos);
}

// A paste of a longer text is read on a worker thread, so the window stays responsive.
constexpr std::size_t PASTE_OFF_THREAD_BYTES = std::size_t{1} << 20;

void EditActions::pasteRows() {
    const QString text = QGuiApplication::clipboard()->text();
    // Every UTF-16 unit takes at least one byte in UTF-8: a text of more units than the paste takes
    // bytes is refused before it is converted.
    if (static_cast<std::size_t>(text.size()) > MAX_PASTED_BYTES) {
        PastedRows refused;
        refused.tooLarge = true;
        return insertPasted(std::move(refused), 0);
    }
    pasteRowsFromText(text.toStdString());
}

void EditActions::pasteRowsFromText(const std::string& text) {
    if (text.size() <= PASTE_OFF_THREAD_BYTES || text.size() > MAX_PASTED_BYTES)
        return insertPasted(parseClipboardRows(text), replacementCount(text));
    QPointer<EditActions> self(this);
    QThreadPool::globalInstance()->start([self, text] {
        auto pasted = std::make_shared<PastedRows>(parseClipboardRows(text));
        const std::size_t unreadable = replacementCount(text);
        QMetaObject::invokeMethod(
            qApp,
            [self, pasted, unreadable] {
                if (self) self->insertPasted(std::move(*pasted), unreadable);
            },
            Qt::QueuedConnection);
    });
}

void EditActions::insertPasted(PastedRows pasted, std::size_t unreadable) {
    const std::string locale = store_.state().locale;
    const QString title = catalogueText(locale, "paste.title");
    if (const PasteRefusal refusal = pasteRefusalOf(pasted); refusal != PasteRefusal::None) {
        host_.messageBox(title, QString::fromStdString(pasteRefusalMessage(locale, refusal)),
                         refusal == PasteRefusal::NoRows ? MessageKind::Info : MessageKind::Warning);
        return;
    }
    // After the last selected row, else at the end.
    const auto& rows = activeRows(store_.state());
    std::size_t at = rows.size();
    ChainTable* t = table();
    const std::vector<std::string> selected = t ? t->selectedRowIds() : std::vector<std::string>{};
    if (!selected.empty()) {
        const std::string& last = selected.back();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].id == last) at = i + 1;
    }
    const std::size_t count = pasted.rows.size();
    if (!roomFor(count, title)) return;
    store_.insertChainRows(at, std::move(pasted.rows));
    if (t) t->selectRange(static_cast<int>(at), static_cast<int>(at + count) - 1);
    pasted.rows.resize(count);  // only their number is told
    const std::string problems = pasteProblemsMessage(locale, pasted, unreadable);
    if (!problems.empty()) host_.messageBox(title, QString::fromStdString(problems), MessageKind::Warning);
}

EditActions::Key EditActions::keyOf(const QKeyEvent* key) const {
    const auto mods = key->modifiers();
    if (key->key() == Qt::Key_Delete && !(mods & ~Qt::KeypadModifier)) return Key::Delete;
    if (!(mods & (Qt::ControlModifier | Qt::MetaModifier)) || (mods & Qt::AltModifier)) return Key::None;
    const bool shift = mods & Qt::ShiftModifier;
    switch (key->key()) {
        case Qt::Key_Z:
            return shift ? Key::Redo : Key::Undo;
        case Qt::Key_Y:
            return shift ? Key::None : Key::Redo;
        case Qt::Key_C:
            return shift ? Key::None : Key::Copy;
        case Qt::Key_V:
            return shift ? Key::None : Key::Paste;
        case Qt::Key_A:
            return shift ? Key::None : Key::SelectAll;
        case Qt::Key_X:
            return shift ? Key::None : Key::Cut;
        case Qt::Key_D:
            return shift ? Key::None : Key::Duplicate;
        default:
            return Key::None;
    }
}

// Whether the focused control does this key itself: a text field's own undo and redo while it
// has something to undo or redo, and its copy, paste and select-all always. Rows are copied,
// pasted and selected by keys only from the chain table outside its text fields.
bool EditActions::handledByFocus(Key key, QObject* watched) const {
    if (key == Key::Undo || key == Key::Redo) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            return !edit->isReadOnly() &&
                   (key == Key::Undo ? edit->isUndoAvailable() : edit->isRedoAvailable());
        if (auto* edit = qobject_cast<QTextEdit*>(watched))
            return !edit->isReadOnly() && (key == Key::Undo ? edit->document()->isUndoAvailable()
                                                            : edit->document()->isRedoAvailable());
        if (auto* edit = qobject_cast<QPlainTextEdit*>(watched))
            return !edit->isReadOnly() && (key == Key::Undo ? edit->document()->isUndoAvailable()
                                                            : edit->document()->isRedoAvailable());
        return false;
    }
    if (!inTableOutsideFields(watched)) return true;
    // Keys that act on the selection pass on when nothing is selected.
    if (key == Key::Delete || key == Key::Cut || key == Key::Duplicate) return selectedRows().empty();
    return false;
}

bool EditActions::inTableOutsideFields(QObject* watched) const {
    if (isTextField(watched)) return false;
    ChainTable* t = table();
    return t && isInside(static_cast<QWidget*>(watched), t);
}

bool EditActions::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::ContextMenu && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == window_ && inTableOutsideFields(watched)) {
        // Text fields keep their own menu; the rows' menu everywhere else in the table.
        showRowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
    if (!watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != window_) return false;
    const Key key = keyOf(static_cast<QKeyEvent*>(event));
    if (key == Key::None || handledByFocus(key, watched)) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed, so that no shortcut of a focused widget takes it; the press then comes here.
        event->accept();
        return true;
    }
    switch (key) {
        case Key::Undo:
            undo();
            break;
        case Key::Redo:
            redo();
            break;
        case Key::Copy:
            copyRows();
            break;
        case Key::Paste:
            pasteRows();
            break;
        case Key::SelectAll:
            if (ChainTable* t = table()) t->selectAllRows();
            break;
        case Key::Cut:
            cutRows();
            break;
        case Key::Delete:
            deleteRows();
            break;
        case Key::Duplicate:
            duplicateRows();
            break;
        case Key::None:
            break;
    }
    return true;
}

}  // namespace zelkora
