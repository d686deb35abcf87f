/*
 * Edits one row of a chain table: a linear row on one line, or a shaft/hole row on two lines, one
 * per member, in the order the row holds. Each field sends its edit to the store at once, as a
 * patch setting only that field, keyed by the row's id. The store's row comes back through setRow,
 * which pushes only what differs into the widgets and relayouts or repaints when the order, signs
 * or unpaired flags change. layoutChildren places every widget from the columns given to
 * setColumns. paintEvent fills the gaps it leaves with the "±" signs and member labels.
 */
#include "ui/workspace/chain_row_editor.hpp"

#include <QEnterEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include "core/i18n/translate.hpp"
#include "core/model/chain_edit.hpp"
#include "core/model/shaft_hole.hpp"
#include "core/store/app_store.hpp"
#include "ui/kit/catalogue_text.hpp"
#include "ui/kit/numeric_field.hpp"
#include "ui/theme/colour.hpp"
#include "ui/theme/theme_palette.hpp"
#include "ui/workspace/alignment_menu.hpp"
#include "ui/workspace/direction_toggle.hpp"
#include "ui/workspace/distribution_menu.hpp"
#include "ui/workspace/row_type_switch.hpp"
#include "ui/workspace/text_cell.hpp"
#include "ui/workspace/tolerance_field.hpp"

namespace zelkora {
namespace {

// Skipping an identical text keeps the caret and selection of a field being typed in where they
// are.
void showText(QLineEdit* edit, const std::string& value) {
    const QString text = QString::fromStdString(value);
    if (edit->text() == text) return;
    edit->setText(text);
    // A long text shows from its start unless it is being edited.
    if (!edit->hasFocus()) edit->setCursorPosition(0);
}

constexpr int SIGN_WIDTH = 12;  // the "±" before a tolerance field
// Side of the square swap button; partFieldLeft and memberLabelRect measure from it too.
constexpr int SWAP_SIZE = 24;

}  // namespace

// ---- DragHandle ------------------------------------------------------------------------------

DragHandle::DragHandle(RowDragController* controller, QWidget* rowEditor, QWidget* parent)
    : IconButton(Look::Handle, parent), controller_(controller), rowEditor_(rowEditor) {
    setLucideIcon(QStringLiteral("grip-vertical"), 14);
    setCursor(Qt::OpenHandCursor);
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::ClosedHandCursor);
        // Taking the focus lets the keys the controller handles reach this handle after a mouse
        // press.
        setFocus(Qt::MouseFocusReason);
        if (controller_) controller_->handlePressed(rowEditor_, event->globalPosition().toPoint());
    }
    IconButton::mousePressEvent(event);
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    // Only moves made with the left button held are forwarded. With a null controller the handle
    // acts as a plain button.
    if ((event->buttons() & Qt::LeftButton) && controller_)
        controller_->handleMoved(rowEditor_, event->globalPosition().toPoint());
    IconButton::mouseMoveEvent(event);
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        setCursor(Qt::OpenHandCursor);
        if (controller_) controller_->handleReleased(rowEditor_, event->globalPosition().toPoint());
    }
    IconButton::mouseReleaseEvent(event);
}

void DragHandle::keyPressEvent(QKeyEvent* event) {
    // Keys the controller claims stop here; all others get the button's own handling.
    if (controller_ && controller_->handleKey(rowEditor_, event->key())) {
        event->accept();
        return;
    }
    IconButton::keyPressEvent(event);
}

bool DragHandle::event(QEvent* event) {
    // Tab drops a row picked up from the keyboard instead of moving the focus on.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && controller_ &&
            controller_->handleKey(rowEditor_, key->key())) {
            key->accept();
            return true;
        }
    }
    return IconButton::event(event);
}

// ---- ChainRowEditor --------------------------------------------------------------------------

ChainRowEditor::ChainRowEditor(AppStore& store, RowDragController* drag, ItemType type, QWidget* parent)
    : QWidget(parent), store_(store), drag_(drag), type_(type) {
    setAttribute(Qt::WA_Hover);
    // The handle reports drags with this editor as the row, so the controller knows which row
    // moves.
    handle_ = new DragHandle(drag_, this, this);
    no_ = makeNumber(false);
    // Every edit sends a patch with only the changed field set, addressed by rowId_, which setRow
    // keeps current.
    no_->setOnChange([this](OptNum v) {
        ChainRowPatch p;
        p.no = v;
        store_.updateChainRow(rowId_, p);
    });
    typeSwitch_ = new RowTypeSwitch(this);
    typeSwitch_->setOnChoose([this](ItemType to) { store_.switchRowType(rowId_, to); });
    // The type is fixed for the editor's whole life. Only the widgets of one kind are built and
    // the others stay null, so every later method checks type_ before touching them.
    if (type_ == ItemType::Linear) {
        buildLinear();
    } else {
        buildShaftHole();
    }
    delete_ = new IconButton(IconButton::Look::Ghost, this);
    delete_->setFixedSize(24, 24);
    delete_->setIconColour(IconButton::IconColour::Muted);
    delete_->setLucideIcon(QStringLiteral("trash-2"), 14);
    connect(delete_, &QAbstractButton::clicked, this, [this] { store_.removeChainRow(rowId_); });
}

QLineEdit* ChainRowEditor::makeText(int horizontalPadding) {
    auto* edit = new TextCell(this);
    // The padding argument only chooses the chainCell property: 6 gives "description", and any
    // other value gives "code".
    edit->setProperty("chainCell", horizontalPadding == 6 ? "description" : "code");
    edit->setFixedHeight(CHAIN_INPUT_HEIGHT);
    return edit;
}

NumericField* ChainRowEditor::makeNumber(bool allowNegative) {
    auto* field = new NumericField(this);
    field->setAllowNegative(allowNegative);
    field->setProperty("chainCell", "number");
    field->setFixedHeight(CHAIN_INPUT_HEIGHT);
    return field;
}

ToleranceField* ChainRowEditor::makeTolerance(RowPart part) {
    auto* field = new ToleranceField(this);
    field->setProperty("chainCell", "number");
    field->setFixedHeight(CHAIN_INPUT_HEIGHT);
    field->setOnEdit(
        [this, part](const ToleranceText& text) { return store_.editTolerance(rowId_, part, text); });
    field->setOnBegin([this, part] { store_.beginToleranceTyping(rowId_, part); });
    field->setOnRefused([this] { store_.refuseToleranceTyping(rowId_); });
    return field;
}

DistributionMenu* ChainRowEditor::makeDistribution(RowPart part) {
    auto* menu = new DistributionMenu(store_, this);
    menu->setOnChange([this, part](const PartDistribution& d) { store_.setDistribution(rowId_, part, d); });
    return menu;
}

void ChainRowEditor::buildLinear() {
    part_ = makeText(4);
    description_ = makeText(6);
    connect(part_, &QLineEdit::textEdited, this, [this](const QString& t) {
        ChainRowPatch p;
        p.partCode = t.toStdString();
        store_.updateChainRow(rowId_, p);
    });
    connect(description_, &QLineEdit::textEdited, this, [this](const QString& t) {
        ChainRowPatch p;
        p.description = t.toStdString();
        store_.updateChainRow(rowId_, p);
    });
    direction_ = new DirectionToggle(this);
    direction_->setOnToggle([this](double d) {
        ChainRowPatch p;
        p.direction = d;
        store_.updateChainRow(rowId_, p);
    });
    nominal_ = makeNumber(true);
    tolerance_ = makeTolerance(RowPart::Linear);
    cp_ = makeNumber(false);
    distribution_ = makeDistribution(RowPart::Linear);
    nominal_->setOnChange([this](OptNum v) { store_.editNominal(rowId_, RowPart::Linear, v); });
    cp_->setOnChange([this](OptNum v) {
        ChainRowPatch p;
        p.cp = v;
        store_.updateChainRow(rowId_, p);
    });
}

void ChainRowEditor::buildMember(Member& m, bool hole) {
    m.part = makeText(4);
    m.description = makeText(6);
    m.nominal = makeNumber(true);
    m.tolerance = makeTolerance(hole ? RowPart::Hole : RowPart::Shaft);
    m.cp = makeNumber(false);
    m.distribution = makeDistribution(hole ? RowPart::Hole : RowPart::Shaft);
    // The hole writes the row's plain partCode, description and holeCp fields, and the shaft
    // writes the shaft-prefixed ones, matching what setRow reads back.
    connect(m.part, &QLineEdit::textEdited, this, [this, hole](const QString& t) {
        ChainRowPatch p;
        (hole ? p.partCode : p.shaftPartCode) = t.toStdString();
        store_.updateChainRow(rowId_, p);
    });
    connect(m.description, &QLineEdit::textEdited, this, [this, hole](const QString& t) {
        ChainRowPatch p;
        (hole ? p.description : p.shaftDescription) = t.toStdString();
        store_.updateChainRow(rowId_, p);
    });
    m.nominal->setOnChange(
        [this, hole](OptNum v) { store_.editNominal(rowId_, hole ? RowPart::Hole : RowPart::Shaft, v); });
    m.cp->setOnChange([this, hole](OptNum v) {
        ChainRowPatch p;
        (hole ? p.holeCp : p.shaftCp) = v;
        store_.updateChainRow(rowId_, p);
    });
}

void ChainRowEditor::buildShaftHole() {
    swap_ = new IconButton(IconButton::Look::Ghost, this);
    swap_->setFixedSize(SWAP_SIZE, SWAP_SIZE);
    swap_->setIconColour(IconButton::IconColour::Muted);
    swap_->setLucideIcon(QStringLiteral("arrow-up-down"), 14);
    connect(swap_, &QAbstractButton::clicked, this, [this] {
        ChainRowPatch p;
        // Flips the order as shown now: ShaftFirst becomes HoleFirst, and any other order becomes
        // ShaftFirst.
        p.shaftHoleOrder =
            order_ == ShaftHoleOrder::ShaftFirst ? ShaftHoleOrder::HoleFirst : ShaftHoleOrder::ShaftFirst;
        store_.updateChainRow(rowId_, p);
    });
    alignment_ = new AlignmentMenu(this);
    alignment_->setOnChoose([this](ShaftHoleAlign a) {
        ChainRowPatch p;
        p.shaftHoleAlign = std::optional<ShaftHoleAlign>(a);
        store_.updateChainRow(rowId_, p);
    });
    buildMember(hole_, true);
    buildMember(shaft_, false);
}

const ChainRowEditor::Member& ChainRowEditor::firstMember() const {
    return order_ == ShaftHoleOrder::ShaftFirst ? shaft_ : hole_;
}

const ChainRowEditor::Member& ChainRowEditor::secondMember() const {
    return order_ == ShaftHoleOrder::ShaftFirst ? hole_ : shaft_;
}

bool ChainRowEditor::memberOnLine(int line) const {
    return (line == 0) == (order_ != ShaftHoleOrder::ShaftFirst);
}

void ChainRowEditor::setRow(const ChainRow& row, const std::string& locale, bool reset) {
    // A different row id, or no row shown yet, forces a reset so that every field takes the
    // store's value.
    reset = reset || row.id != rowId_ || !shownRow_;
    // changed tells the tolerance fields whether the row itself differs from the one last shown.
    const bool changed = reset || !(*shownRow_ == row);
    // Same row and same locale: nothing to do.
    if (!changed && locale == locale_) return;
    rowId_ = row.id;
    if (reset) {
        // A row other than the one shown, or the store's row in place of what was typed (the
        // store drops the typing's start itself when another chain or document is shown).
        if (hovered_ || lifted_) {
            // A hover or lift highlight belongs to the previous row, so it is dropped.
            hovered_ = lifted_ = false;
            update();
        }
    }
    shownRow_ = row;
    // The first call always translates; later calls translate only for a new locale.
    if (!hasLocale_ || locale != locale_) {
        hasLocale_ = true;
        locale_ = locale;
        retranslate();
    }
    // The reset flag picks which NumericField call delivers the store's value.
    const auto number = [reset](NumericField* field, const OptNum& value) {
        if (reset)
            field->showValue(value);
        else
            field->setValue(value);
    };
    number(no_, row.no);
    typeSwitch_->setType(type_);
    if (type_ == ItemType::Linear) {
        showText(part_, row.partCode);
        showText(description_, row.description);
        direction_->setDirection(row.direction, locale_);
        number(nominal_, displayNominal(row, RowPart::Linear));
        tolerance_->setTolerance(row.dimTolerance, row.drawn, changed);
        number(cp_, row.cp);
        distribution_->setDistribution(row.distribution, locale_);
        updateSigns();
        // A linear row has no members, order or unpaired flags to update.
        return;
    }
    showText(hole_.part, row.partCode);
    showText(hole_.description, row.description);
    number(hole_.nominal, displayNominal(row, RowPart::Hole));
    hole_.tolerance->setTolerance(row.holeTolerance, row.holeDrawn, changed);
    number(hole_.cp, row.holeCp);
    hole_.distribution->setDistribution(row.holeDistribution, locale_);
    showText(shaft_.part, row.shaftPartCode);
    showText(shaft_.description, row.shaftDescription);
    number(shaft_.nominal, displayNominal(row, RowPart::Shaft));
    shaft_.tolerance->setTolerance(row.shaftTolerance, row.shaftDrawn, changed);
    number(shaft_.cp, row.shaftCp);
    shaft_.distribution->setDistribution(row.shaftDistribution, locale_);
    alignment_->setAlignment(shaftHoleAlignOf(row), locale_);

    // A member without a nominal gets its label in the destructive colour. The row repaints only
    // when either flag flips.
    const bool holeUnpaired = !row.holeNominal.has_value();
    const bool shaftUnpaired = !row.shaftNominal.has_value();
    if (holeUnpaired != holeUnpaired_ || shaftUnpaired != shaftUnpaired_) {
        holeUnpaired_ = holeUnpaired;
        shaftUnpaired_ = shaftUnpaired;
        update();
    }
    const ShaftHoleOrder order = shaftHoleOrderOf(row);
    // A new order moves both members' lines and their tab order, hence the relayout, the repaint
    // and the signal.
    if (order != order_) {
        order_ = order;
        layoutChildren();
        update();
        emit tabOrderChanged();
    }
    updateSigns();
}

void ChainRowEditor::updateSigns() {
    // A drawn tolerance carries its own signs; the "±" stands only before a symmetric one.
    std::array<bool, 2> drawn{};
    if (type_ == ItemType::Linear) {
        drawn[0] = tolerance_->isDrawn();
    } else {
        drawn[0] = firstMember().tolerance->isDrawn();
        drawn[1] = secondMember().tolerance->isDrawn();
    }
    // Relayout only when a line gains or loses its sign, since that changes the tolerance field's
    // x and width.
    if (drawn != drawnLines_) {
        drawnLines_ = drawn;
        layoutChildren();
        update();
    }
}

void ChainRowEditor::retranslate() {
    handle_->setAccessibleName(catalogueText(locale_, "chain.dragReorder"));
    typeSwitch_->retranslate(locale_);
    delete_->setAccessibleName(catalogueText(locale_, "chain.removeRow"));
    delete_->setToolTip(catalogueText(locale_, "chain.removeItem"));
    // Linear rows have no member labels, so they need no relayout for the language.
    if (type_ == ItemType::Linear) {
        nominal_->setAccessibleName(catalogueText(locale_, "chain.nominalDimension"));
        tolerance_->setAccessibleName(catalogueText(locale_, "chain.dimensionTolerance"));
        tolerance_->setLocale(locale_);
        cp_->setAccessibleName(QStringLiteral("Cp"));
        return;
    }
    swap_->setAccessibleName(catalogueText(locale_, "chain.swapHoleShaftOrder"));
    swap_->setToolTip(catalogueText(locale_, "chain.swapHoleShaftOrderTitle"));
    hole_.part->setAccessibleName(catalogueText(locale_, "chain.holePart"));
    shaft_.part->setAccessibleName(catalogueText(locale_, "chain.shaftPart"));
    hole_.description->setAccessibleName(catalogueText(locale_, "chain.holeDescription"));
    shaft_.description->setAccessibleName(catalogueText(locale_, "chain.shaftDescription"));
    hole_.nominal->setAccessibleName(catalogueText(locale_, "chain.holeNominal"));
    hole_.tolerance->setAccessibleName(catalogueText(locale_, "chain.holeTolerance"));
    hole_.cp->setAccessibleName(catalogueText(locale_, "chain.holeCp"));
    hole_.distribution->setPartName(catalogueText(locale_, "chain.hole"));
    shaft_.distribution->setPartName(catalogueText(locale_, "chain.shaft"));
    shaft_.nominal->setAccessibleName(catalogueText(locale_, "chain.shaftNominal"));
    shaft_.tolerance->setAccessibleName(catalogueText(locale_, "chain.shaftTolerance"));
    hole_.tolerance->setLocale(locale_);
    shaft_.tolerance->setLocale(locale_);
    shaft_.cp->setAccessibleName(catalogueText(locale_, "chain.shaftCp"));
    // The label widths depend on the language.
    layoutChildren();
    update();
}

void ChainRowEditor::setColumns(const ChainTableColumns& columns) {
    columns_ = columns;
    layoutChildren();
}

void ChainRowEditor::resizeEvent(QResizeEvent*) { layoutChildren(); }

namespace {
// partFieldLeft, memberLabelRect and the label alignment in paintEvent all go by this width.
int memberLabelWidth(const std::string& locale) { return locale == LOCALE_EN_US ? 36 : 12; }
}  // namespace

int ChainRowEditor::partFieldLeft(const std::string& locale) {
    // The room left of a member's part field is the swap button, a 2 px gap, the label and a 3 px
    // gap. That is 24 + 2 + 36 + 3 = 65 px in US English and 41 px otherwise.
    return SWAP_SIZE + 2 + memberLabelWidth(locale) + 3;
}

QRect ChainRowEditor::memberLabelRect(int line) const {
    // Labels sit just right of the swap button, one per line, with the same 2 px top inset as the
    // inputs.
    const int x = columns_.left(ChainColumn::Part) + SWAP_SIZE + 2;
    return {x, line * CHAIN_LINE_HEIGHT + 2, memberLabelWidth(locale_), CHAIN_INPUT_HEIGHT};
}

void ChainRowEditor::layoutChildren() {
    const ChainTableColumns& c = columns_;
    auto cellX = [&](ChainColumn col) { return c.left(col); };
    // A cell's usable width is its column less that column's right padding, and never negative.
    auto cellW = [&](ChainColumn col) { return qMax(0, c.w(col) - ChainTableColumns::rightPadding(col)); };
    const int h = rowHeight();
    const int midY = (h - CHAIN_INPUT_HEIGHT) / 2;  // spanning controls are centred

    handle_->setGeometry(cellX(ChainColumn::Drag), midY, cellW(ChainColumn::Drag), CHAIN_INPUT_HEIGHT);
    no_->setGeometry(cellX(ChainColumn::No), midY, cellW(ChainColumn::No), CHAIN_INPUT_HEIGHT);
    const QSize ts = typeSwitch_->sizeHint();
    typeSwitch_->setGeometry(cellX(ChainColumn::Type), (h - ts.height()) / 2, ts.width(), ts.height());
    // The delete button is centred on its column's full width: in a 40 px column it sits 8 px in.
    delete_->move(cellX(ChainColumn::Delete) + (c.w(ChainColumn::Delete) - 24) / 2, (h - 24) / 2);

    auto placeLine = [&](int line, QLineEdit* desc, NumericField* nom, QLineEdit* tol, NumericField* cp,
                         DistributionMenu* distribution) {
        const int y = line * CHAIN_LINE_HEIGHT + 2;
        desc->setGeometry(cellX(ChainColumn::Description), y, cellW(ChainColumn::Description),
                          CHAIN_INPUT_HEIGHT);
        nom->setGeometry(cellX(ChainColumn::Nominal), y, cellW(ChainColumn::Nominal), CHAIN_INPUT_HEIGHT);
        // A drawn tolerance has no "±" before it and takes the sign's room too.
        const int sign = drawnLines_[static_cast<std::size_t>(line)] ? 0 : SIGN_WIDTH;
        tol->setGeometry(cellX(ChainColumn::Tolerance) + sign, y,
                         qMax(0, cellW(ChainColumn::Tolerance) - sign), CHAIN_INPUT_HEIGHT);
        cp->setGeometry(cellX(ChainColumn::Cp), y, cellW(ChainColumn::Cp), CHAIN_INPUT_HEIGHT);
        distribution->move(cellX(ChainColumn::Distribution) + (c.w(ChainColumn::Distribution) - 24) / 2,
                           y + 2);
    };

    if (type_ == ItemType::Linear) {
        part_->setGeometry(cellX(ChainColumn::Part), 2, cellW(ChainColumn::Part), CHAIN_INPUT_HEIGHT);
        direction_->move(cellX(ChainColumn::Direction) + (c.w(ChainColumn::Direction) - 24) / 2, 4);
        placeLine(0, description_, nominal_, tolerance_, cp_, distribution_);
        return;
    }
    // The swap button and the alignment menu serve both lines, so they are centred on the whole
    // row's height.
    swap_->move(cellX(ChainColumn::Part), (h - SWAP_SIZE) / 2);
    alignment_->move(cellX(ChainColumn::Direction) + (c.w(ChainColumn::Direction) - 24) / 2, (h - 24) / 2);
    const int partRight = cellX(ChainColumn::Part) + cellW(ChainColumn::Part);
    for (int line = 0; line < 2; ++line) {
        const Member& m = line == 0 ? firstMember() : secondMember();
        // Each part field starts after the swap button and the member label and runs to the Part
        // column's usable right edge.
        const int partX = cellX(ChainColumn::Part) + partFieldLeft(locale_);
        m.part->setGeometry(partX, line * CHAIN_LINE_HEIGHT + 2, qMax(0, partRight - partX),
                            CHAIN_INPUT_HEIGHT);
        placeLine(line, m.description, m.nominal, m.tolerance, m.cp, m.distribution);
    }
}

// Follows the on-screen order: the first member's fields come before the second's, with the
// alignment menu after the first description. The list changes with order_, which is why setRow
// emits tabOrderChanged.
QList<QWidget*> ChainRowEditor::tabOrder() const {
    QList<QWidget*> order{handle_, no_, typeSwitch_->button(ItemType::Linear),
                          typeSwitch_->button(ItemType::ShaftHole)};
    if (type_ == ItemType::Linear) {
        order << part_ << description_ << direction_ << nominal_ << tolerance_ << cp_ << distribution_;
    } else {
        const Member& a = firstMember();
        const Member& b = secondMember();
        order << swap_ << a.part << a.description << alignment_ << a.nominal << a.tolerance << a.cp
              << a.distribution << b.part << b.description << b.nominal << b.tolerance << b.cp
              << b.distribution;
    }
    order << delete_;
    return order;
}

void ChainRowEditor::setLifted(bool lifted) {
    // Repaints only on an actual change.
    if (lifted_ == lifted) return;
    lifted_ = lifted;
    update();
}

bool ChainRowEditor::event(QEvent* event) {
    // Over a member label, shows the member's full catalogue name. Passing the label's rect lets
    // Qt hide the tip once the pointer leaves it. Any other point gets the usual tooltip handling.
    if (event->type() == QEvent::ToolTip && type_ == ItemType::ShaftHole) {
        auto* help = static_cast<QHelpEvent*>(event);
        for (int line = 0; line < 2; ++line) {
            if (memberLabelRect(line).contains(help->pos())) {
                QToolTip::showText(help->globalPos(),
                                   catalogueText(locale_, memberOnLine(line) ? "chain.hole" : "chain.shaft"),
                                   this, memberLabelRect(line));
                return true;
            }
        }
    }
    return QWidget::event(event);
}

void ChainRowEditor::enterEvent(QEnterEvent* event) {
    // Enter and leave only flip the flag and repaint; paintEvent draws the hover tint.
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void ChainRowEditor::leaveEvent(QEvent* event) {
    hovered_ = false;
    update();
    QWidget::leaveEvent(event);
}

void ChainRowEditor::paintEvent(QPaintEvent*) {
    const ThemePalette& pal = currentPalette();
    QPainter p(this);
    // A lifted row is first filled with the opaque background, so the tints drawn over it do not
    // let what lies behind show through.
    if (lifted_) {
        p.fillRect(rect(), pal.background);
        if (type_ == ItemType::Linear) p.fillRect(rect(), withAlpha(pal.muted, 0.5));
    }
    // Shaft/hole rows always carry a faint tint, laid over any other fill.
    if (type_ == ItemType::ShaftHole) p.fillRect(rect(), withAlpha(pal.primary, 0.03));
    // No hover tint is drawn on a lifted row.
    if (hovered_ && !lifted_) p.fillRect(rect(), withAlpha(pal.muted, 0.3));
    // A 1 px line at the bottom separates this row from the next.
    p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(pal.border, 0.6));

    QFont signFont = font();
    signFont.setPixelSize(11);
    p.setFont(signFont);
    p.setPen(pal.mutedForeground);
    const int lines = type_ == ItemType::Linear ? 1 : 2;
    for (int line = 0; line < lines; ++line) {
        // Lines with a drawn tolerance get no "±". The others draw it in the SIGN_WIDTH gap that
        // layoutChildren left at the tolerance column's left edge.
        if (drawnLines_[static_cast<std::size_t>(line)]) continue;
        p.drawText(QRect(columns_.left(ChainColumn::Tolerance), line * CHAIN_LINE_HEIGHT, SIGN_WIDTH,
                         CHAIN_LINE_HEIGHT),
                   Qt::AlignCenter, QStringLiteral("\u00B1"));
    }
    if (type_ == ItemType::Linear) return;

    QFont labelFont = font();
    labelFont.setPixelSize(10);
    labelFont.setWeight(QFont::Medium);
    p.setFont(labelFont);
    // US English labels are left-aligned in their 36 px; other languages are centred in 12 px.
    const bool english = locale_ == LOCALE_EN_US;
    for (int line = 0; line < 2; ++line) {
        const bool hole = memberOnLine(line);
        const bool unpaired = hole ? holeUnpaired_ : shaftUnpaired_;
        // An unpaired member, one whose nominal is missing, shows its label in the destructive
        // colour.
        p.setPen(unpaired ? pal.destructive : pal.mutedForeground);
        p.drawText(memberLabelRect(line), (english ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                   catalogueText(locale_, hole ? "chain.hole" : "chain.shaft"));
    }
}

}  // namespace zelkora
