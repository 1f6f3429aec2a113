#include "viewlib/controls/CellEditors.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimeZone>
#include <QWindow>

#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/grid/Values.h"

namespace viewlib {

TPropertyEditLink::TPropertyEditLink(TEditorKind kind, QWidget* parent)
    : QWidget(parent), FKind(kind) {
    setObjectName(QStringLiteral("PropertyEditLink"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    switch (kind) {
        case TEditorKind::Text:
        case TEditorKind::Unicode:
        case TEditorKind::Number:
            FEdit = kind == TEditorKind::Unicode ? new TUlvUnicodeEdit(this) : new TUlvEdit(this);
            FEdit->SetSideLines(0);
            FEdit->TabOnEnter = false;
            if (kind == TEditorKind::Number) {
                FEdit->SetInputStyle(TInputStyle::ISNumber);
                FEdit->SetDecimalLength(2);
            }
            FEdit->installEventFilter(this);
            break;
        case TEditorKind::Date:
        case TEditorKind::DateEx:
            FDate = new TktXPTolvikDateEdit(this);
            FDate->EditControl()->installEventFilter(this);
            break;
        case TEditorKind::Combo:
            FCombo = new TUlvComboBox(this);
            FCombo->TabOnEnter = false;
            FCombo->installEventFilter(this);
            // The list's own window: presses outside it arrive there while it is open.
            FCombo->view()->window()->installEventFilter(this);
            break;
        case TEditorKind::Search:
            FSearch = new TIntelligentSearch(this);
            FSearch->OnCompleteSelect = [this](TIntelligentSearch*, const QVariant&) { EndEdit(); };
            break;
        default:
            break;
    }
    if (QWidget* c = Control()) {
        layout->addWidget(c);
        setFocusProxy(c);
    }
}

QWidget* TPropertyEditLink::Control() const {
    if (FEdit) return FEdit;
    if (FDate) return FDate;
    if (FCombo) return FCombo;
    return FSearch;
}

void TPropertyEditLink::SetMoney(bool mayBeNegative) {
    if (!FEdit) return;
    FMoney = true;
    FEdit->SetInputStyle(TInputStyle::IsCurrency);
    // All four decimals of the amount, so that editing loses none.
    FEdit->SetDecimalLength(4);
    FEdit->BindField(FEdit->ExtraTag(), mayBeNegative);
}

void TPropertyEditLink::SetCellValue(const QVariant& value) {
    FOriginal = value;
    if (FEdit) {
        // Shown as typed while editing: the plain number, no money sign.
        const QString text = IsNull(value) ? QString() : VariantText(value);
        if (FEdit->Rules().Numeric())
            FEdit->SetValue(FEdit->Rules().ValueOf(text));
        else
            FEdit->setText(text);
    } else if (FDate) {
        // An empty cell shows an empty date edit, also when its record holds the stored form
        // of no date.
        if (IsNoDate(value))
            FDate->SetDate(QDate());
        else if (IsDate(value))
            FDate->SetDate(value.toDateTime().date());
        else
            FDate->SetText(value.toString());
    } else if (FCombo) {
        const QString code = value.toString();
        if (!FCombo->SelectByRelateItem(code)) FCombo->setCurrentIndex(FCombo->findText(code));
    } else if (FSearch) {
        FSearch->SetText(value.toString());
    }
}

std::optional<QVariant> TPropertyEditLink::EditedValue(QString& error) const {
    if (FEdit) {
        if (!FEdit->Rules().Numeric()) return QVariant(FEdit->text());
        // Refusals name the column the clerk is typing into.
        const QString caption = FieldCaption();
        if (FMoney) {
            // A sign the field may not hold is refused as typed, never dropped.
            error = TEditRules::AmountError(caption, FEdit->text(), FEdit->AllowNegative());
            if (!error.isEmpty()) return std::nullopt;
            const auto money = TEditRules::CurrencyOf(FEdit->text());
            if (!money) {
                error = QStringLiteral("项目[%1]不是正确的金额！").arg(caption);
                return std::nullopt;
            }
            return QVariant::fromValue(*money);
        }
        // A text that is no number is refused, never taken as 0.
        const QString typed = FEdit->text().trimmed();
        if (!typed.isEmpty() && !TEditRules::IsNumberText(typed)) {
            error = QStringLiteral("项目[%1]不是正确的数值！").arg(caption);
            return std::nullopt;
        }
        return QVariant(FEdit->Rules().ValueOf(FEdit->text()));
    }
    if (FDate) {
        const auto n = NormalizeDateText(FDate->Text(), FDate->CalendarMode(), FDate->DateFmt());
        if (!n.Ok) {
            error = FDate->HintText();
            return std::nullopt;
        }
        return n.Date.isValid() ? QVariant(QDateTime(n.Date, QTime(0, 0), QTimeZone::utc()))
                                : QVariant();
    }
    if (FCombo) {
        const QString code = FCombo->SelectedRelateItem();
        return QVariant(code.isEmpty() ? FCombo->currentText() : code);
    }
    if (FSearch) return QVariant(FSearch->Text());
    return FOriginal;
}

QVariant TPropertyEditLink::CellValue() const {
    // The grid reads this when it closes the editor on its own (another cell chosen): a value
    // the editor would refuse leaves the cell as it was.
    QString error;
    const auto v = EditedValue(error);
    if (!v || (OnValidate && !OnValidate(*v).isEmpty())) return FOriginal;
    return *v;
}

void TPropertyEditLink::ShowError(const QString& error) {
    FRefusal = error;
    if (FEdit) {
        FEdit->SetCustomedHintText(error);
    } else if (FCombo) {
        FCombo->SetCustomedHintText(error);
    } else if (FDate) {
        FDate->SetHintText(error);
    } else if (FSearch) {
        FSearch->SetCustomedHintText(error);
    }
}

QString TPropertyEditLink::Refusal() const {
    // A derived link refusing a date leaves the reason in the date edit's hint.
    if (FRefusal.isEmpty() && FDate && FDate->ErrorState()) return FDate->HintText();
    return FRefusal;
}

QString TPropertyEditLink::FieldCaption() const {
    QAbstractItemView* view = View();
    const QModelIndex cell = CellIndex();
    QString caption = view && view->model() && cell.isValid()
                          ? view->model()->headerData(cell.column(), Qt::Horizontal).toString()
                          : QString();
    // A required column's mark is no part of its name.
    if (caption.startsWith(QLatin1Char('*'))) caption.remove(0, 1);
    if (!caption.isEmpty()) return caption;
    return FMoney ? QStringLiteral("金额") : QStringLiteral("数值");
}

QAbstractItemView* TPropertyEditLink::View() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* v = qobject_cast<QAbstractItemView*>(w)) return v;
    return nullptr;
}

bool TPropertyEditLink::TakeValue() {
    // The date edit reads its text itself, flagging a text that is no date.
    if (FDate) FDate->Normalize();
    QString error;
    const auto value = EditedValue(error);
    if (value && OnValidate) error = OnValidate(*value);
    if (!value || !error.isEmpty()) {
        ShowError(error);
        return false;
    }
    ShowError(QString());
    QAbstractItemView* view = View();
    if (view && view->model()) view->model()->setData(CellIndex(), *value, Qt::EditRole);
    FOriginal = *value;
    if (OnEndEdit) OnEndEdit(this);
    return true;
}

bool TPropertyEditLink::EndEdit(int move) {
    if (FClosed) return true;
    // A message shown while the value is checked may move the focus: that ends nothing.
    if (FEnding) return false;
    FEnding = true;
    const bool taken = TakeValue();
    FEnding = false;
    if (FClosed) return true;
    if (!taken) {
        if (FEdit)
            FEdit->FocusRefused();
        else if (QWidget* c = Control())
            c->setFocus();
        return false;
    }
    Close(move);
    return true;
}

void TPropertyEditLink::EndEditByView() {
    if (FClosed || FEnding) return;
    FEnding = true;
    TakeValue();
    FEnding = false;
    FClosed = true;
}

void TPropertyEditLink::CancelEdit() {
    if (!FClosed) Close(0);
}

QModelIndex TPropertyEditLink::CellIndex() const {
    // The editor lies over its cell; the view's current cell may have moved on already.
    QAbstractItemView* view = View();
    if (!view) return {};
    const QModelIndex at = view->indexAt(geometry().center());
    return at.isValid() ? at : view->currentIndex();
}

bool TPropertyEditLink::HoldsFocus() const {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (w == this) return true;
    return false;
}

void TPropertyEditLink::FocusLeft() {
    // Closed meanwhile, or hidden by the view, or the focus came back: nothing to end.
    if (FClosed || FEnding || !isVisible() || HoldsFocus()) return;
    FEnding = true;
    const bool taken = TakeValue();
    FEnding = false;
    if (FClosed) return;
    if (!taken) {
        if (QWidget* c = Control()) c->setFocus();
        return;
    }
    Close(0, false);
}

void TPropertyEditLink::Close(int move, bool refocus) {
    FClosed = true;
    QAbstractItemView* view = View();
    if (!view) {
        hide();
        return;
    }
    const QModelIndex index = CellIndex();
    if (QAbstractItemDelegate* d = view->itemDelegateForIndex(index))
        emit d->closeEditor(this, QAbstractItemDelegate::NoHint);
    if (refocus) view->setFocus();
    if (move != 0 && view->model()) {
        const int row = index.row() + move;
        const QModelIndex next = view->model()->index(row, index.column());
        if (next.isValid()) view->setCurrentIndex(next);
    }
}

bool TPropertyEditLink::PassPressOn(QMouseEvent& press) {
    QWidget* list = FCombo->view()->window();
    const QPointF global = press.globalPosition();
    const QPoint at = global.toPoint();
    if (list->rect().contains(list->mapFromGlobal(at)) ||
        FCombo->rect().contains(FCombo->mapFromGlobal(at)))
        return false;  // inside the list or on the box: the list's own handling
    // Only within this window, which the list lies over (the window under it is not asked: a
    // platform without stacking may name another).
    QWidget* top = window();
    QWindow* own = top->windowHandle();
    if (!own || !top->rect().contains(top->mapFromGlobal(at))) return false;
    // Closed here, without the platform's own replay of the press, which not every platform
    // makes and which comes only after the button's release.
    list->setAttribute(Qt::WA_NoMouseReplay);
    FCombo->hidePopup();
    list->setAttribute(Qt::WA_NoMouseReplay, false);
    QMouseEvent again(press.type(), own->mapFromGlobal(global), global, press.button(),
                      press.buttons(), press.modifiers(), press.pointingDevice());
    QCoreApplication::sendEvent(own, &again);
    return true;
}

bool TPropertyEditLink::eventFilter(QObject* watched, QEvent* event) {
    if (FCombo && watched == FCombo->view()->window()) {
        if (event->type() == QEvent::MouseButtonPress &&
            PassPressOn(*static_cast<QMouseEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // The focus went to another widget of the window (not to a message box, a menu or
        // another window): the edit ends once the focus has settled.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (!FClosed && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            QMetaObject::invokeMethod(
                this, [this] { FocusLeft(); }, Qt::QueuedConnection);
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    auto* k = static_cast<QKeyEvent*>(event);
    switch (k->key()) {
        case Qt::Key_Escape:
            CancelEdit();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Tab:
            EndEdit();
            return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            // The text editors hand Up and Down to the grid, which moves to the next row.
            if (FEdit && k->modifiers() == Qt::NoModifier) {
                EndEdit(k->key() == Qt::Key_Down ? 1 : -1);
                return true;
            }
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void TPropertyEditLink::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (FStarted) return;
    FStarted = true;
    // Editing begins: the view fills the choices, then the control takes the focus.
    if (FCombo && OnInitComboBox) {
        const QVariant keep = FOriginal;
        OnInitComboBox(FCombo);
        SetCellValue(keep);
    }
    if (FSearch && OnInitIntelligentSearch) OnInitIntelligentSearch(FSearch);
    if (QWidget* c = Control()) c->setFocus();
    if (FEdit) FEdit->selectAll();
}

bool EndOpenEdit(QAbstractItemView& view, QString* refusal) {
    // The editors lie on the viewport; closed ones wait there for their deletion.
    const auto links =
        view.viewport()->findChildren<TPropertyEditLink*>(Qt::FindDirectChildrenOnly);
    for (TPropertyEditLink* link : links) {
        if (link->Closed() || !link->isVisible()) continue;
        if (link->EndEdit()) continue;
        if (refusal) *refusal = link->Refusal();
        return false;
    }
    return true;
}

}  // namespace viewlib
