// The components of the main window and how they are laid out.

#include "AppIcons.h"
#include "FitLayouts.h"
#include "ReadableColours.h"
#include "SpokenAnnouncement.h"
#include "StatusLabels.h"
#include "UnitMain.h"
#include "WrapCheckBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QResizeEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {
constexpr int kPanelWidth = 250;

QLabel* ValueLabel(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wraps only where even a line of its own is too narrow for a long date.
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Green while enabled, as dark or light as the window's colours need for the text to stay
// readable (a dark theme too); disabled (unset, or the group locked during a search) it takes
// the style's disabled colour like any other label.
class AttributeLabel : public QLabel {
public:
    explicit AttributeLabel(QWidget* parent) : QLabel(parent) {
        Recolour();
        setEnabled(false);
    }

protected:
    void changeEvent(QEvent* event) override {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange) {
            Recolour();
        }
    }

private:
    void Recolour() {
        const QColor green = ReadableOn(QColor(0, 128, 0), palette().color(QPalette::Window));
        QPalette p = palette();
        if (p.color(QPalette::Active, QPalette::WindowText) == green &&
            p.color(QPalette::Inactive, QPalette::WindowText) == green) {
            return; // also ends the change event that setPalette sends
        }
        p.setColor(QPalette::Active, QPalette::WindowText, green);
        p.setColor(QPalette::Inactive, QPalette::WindowText, green);
        setPalette(p);
    }
};

QComboBox* PeriodList(QWidget* parent) {
    auto* c = new QComboBox(parent);
    c->setEnabled(false);
    c->setMinimumWidth(100);
    return c;
}

// The room beside each page name, made smaller by the panel where a language's names would not
// fit beside their pictures otherwise. A style of the tab bar's own: the application's style
// with only that room changed, so the names are laid out and drawn in the room they were
// measured in.
class TabPaddingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    int padding = -1; // the style's own while negative

    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace && padding >= 0) {
            return padding;
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Pages as high without their pictures as with them, so that dropping or restoring the
// pictures never moves what lies below.
class SteadyTabBar : public QTabBar {
public:
    explicit SteadyTabBar(QWidget* parent) : QTabBar(parent) {
        if (QStyle* base = QStyleFactory::create(QApplication::style()->name())) {
            m_style = new TabPaddingStyle(base); // takes `base`
            m_style->setParent(this);
            setStyle(m_style);
        }
    }

    // The style's own room beside each name.
    [[nodiscard]] int naturalPadding() const {
        return m_style != nullptr ? m_style->baseStyle()->pixelMetric(QStyle::PM_TabBarTabHSpace)
                                  : style()->pixelMetric(QStyle::PM_TabBarTabHSpace);
    }
    // The least room that still keeps a name and its picture clear of the tab's edges.
    static constexpr int LeastPadding = 8;

    void setPadding(int padding) {
        if (m_style == nullptr || m_style->padding == padding) {
            return;
        }
        m_style->padding = padding;
        setIconSize(iconSize()); // lays the tabs out again
    }

    // 0 tabs; 1 buttons, 2 flat buttons: each page's tab drawn as a push button, the current
    // one pressed (flat: only the current one has a frame).
    void setLook(int look) {
        m_look = look;
        update();
    }

protected:
    QSize tabSizeHint(int index) const override {
        QSize size = QTabBar::tabSizeHint(index);
        if (tabIcon(index).isNull()) {
            size.rheight() += std::max(0, iconSize().height() - fontMetrics().height());
        }
        return size;
    }

    void paintEvent(QPaintEvent* event) override {
        if (m_look == 0) {
            QTabBar::paintEvent(event);
            return;
        }
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionButton button;
            button.initFrom(this);
            button.rect = tabRect(i).adjusted(1, 1, -1, -1);
            button.text = tabText(i);
            button.icon = tabIcon(i);
            button.iconSize = iconSize();
            const bool current = i == currentIndex();
            button.state |=
                current ? QStyle::State_On | QStyle::State_Sunken : QStyle::State_Raised;
            if (m_look == 2 && !current) {
                button.features |= QStyleOptionButton::Flat;
            }
            if (hasFocus() && current) {
                button.state |= QStyle::State_HasFocus;
            }
            style()->drawControl(QStyle::CE_PushButton, &button, &painter, this);
        }
    }

private:
    TabPaddingStyle* m_style = nullptr;
    int m_look = 0;
};

class HotSettingsTabs : public QTabWidget {
public:
    explicit HotSettingsTabs(QWidget* parent) : QTabWidget(parent) {
        setTabBar(new SteadyTabBar(this));
    }
};

// Enter presses the window's default button wherever the focus is, as in a dialog: a key press
// that no control takes for itself goes on to the window. An open drop-down list is a window of
// its own and keeps its Enter for its choice.
class EnterPressesButton : public QObject {
public:
    EnterPressesButton(QWidget* window, QPushButton* button) : QObject(window), m_button(button) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter =
            (key->key() == Qt::Key_Return && key->modifiers() == Qt::NoModifier) ||
            (key->key() == Qt::Key_Enter && (key->modifiers() & ~Qt::KeypadModifier) == 0);
        if (!enter) {
            return false;
        }
        if (!key->isAutoRepeat()) { // a held key must not start and stop by turns
            m_button->click();
        }
        return true;
    }

private:
    QPushButton* m_button;
};

// Calls `then` whenever the watched widget gets a new width.
class WidthWatcher : public QObject {
public:
    WidthWatcher(QWidget* watched, std::function<void()> then)
        : QObject(watched), m_then(std::move(then)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            if (resize->size().width() != resize->oldSize().width()) {
                m_then();
            }
        }
        return false;
    }

private:
    std::function<void()> m_then;
};
} // namespace

void TMainForm::BuildComponents() {
    auto* central = new QWidget(this);
    auto* outer = new QHBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    Panel = new QWidget(central);
    Panel->setFixedWidth(kPanelWidth);
    auto* panel = new QVBoxLayout(Panel);
    panel->setContentsMargins(8, 8, 6, 8);
    panel->setSpacing(4);

    LabelPathForSearch = new QLabel(Panel);
    panel->addWidget(LabelPathForSearch);
    auto* pathRow = new QHBoxLayout;
    ComboBoxPath = new QComboBox(Panel);
    ComboBoxPath->setEditable(true);
    ComboBoxPath->setInsertPolicy(QComboBox::NoInsert);
    // What the user types is what is searched: no completion ever changes a typed text.
    ComboBoxPath->setCompleter(nullptr);
    ComboBoxPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    SpeedButtonUpdateDrives = new QToolButton(Panel);
    SpeedButtonUpdateDrives->setIcon(AppIcon("update-drives"));
    SpeedButtonUpdateDrives->setAutoRaise(true);
    ButtonBrowseFolder = new QToolButton(Panel);
    ButtonBrowseFolder->setText("...");
    ButtonBrowseFolder->setIcon(QIcon::fromTheme("folder-open"));
    ButtonBrowseFolder->setToolButtonStyle(Qt::ToolButtonTextOnly);
    ButtonBrowseFolder->setAutoRaise(true);
    pathRow->addWidget(ComboBoxPath);
    pathRow->addWidget(ButtonBrowseFolder);
    pathRow->addWidget(SpeedButtonUpdateDrives);
    panel->addLayout(pathRow);

    LabelMinimumSize = new QLabel(Panel);
    panel->addWidget(LabelMinimumSize);
    auto* sizeRow = new QHBoxLayout;
    ComboBoxMinSize = new QComboBox(Panel);
    ComboBoxMinSize->setEditable(true);
    ComboBoxMinSize->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxMinSize->setCompleter(nullptr); // else "10" and Enter would search for "100"
    ComboBoxMinSize->addItems({"50", "100", "250", "500", "700", "1000", "2000", "4000", "8000"});
    ComboBoxMinSize->setCurrentIndex(1);
    ComboBoxMinSize->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    LabelMiB = new QLabel(Panel);
    LabelMiB->setMinimumWidth(28);
    sizeRow->addWidget(ComboBoxMinSize);
    sizeRow->addWidget(LabelMiB);
    panel->addLayout(sizeRow);

    GroupBoxHotSettings = new QGroupBox(Panel);
    auto* hot = new QVBoxLayout(GroupBoxHotSettings);
    hot->setContentsMargins(4, 4, 4, 4);
    PageControlHotSettings = new HotSettingsTabs(GroupBoxHotSettings);
    TabSheetBasic = new QWidget;
    auto* basic = new QVBoxLayout(TabSheetBasic);
    basic->setSpacing(2);
    CheckBoxSearchInSubfolders = new WrapCheckBox(196, TabSheetBasic);
    CheckBoxOneFileSystem = new WrapCheckBox(196, TabSheetBasic);
    CheckBoxAutoscrollList = new WrapCheckBox(196, TabSheetBasic);
    CheckBoxShowFullPath = new WrapCheckBox(196, TabSheetBasic);
    CheckBoxShowSize = new WrapCheckBox(196, TabSheetBasic);
    CheckBoxAnalysis = new WrapCheckBox(196, TabSheetBasic);
    // The five boxes in their familiar places, the later one after them.
    for (QCheckBox* box : {CheckBoxSearchInSubfolders, CheckBoxAutoscrollList, CheckBoxShowFullPath,
                           CheckBoxShowSize, CheckBoxAnalysis, CheckBoxOneFileSystem}) {
        basic->addWidget(box);
    }
    basic->addStretch();
    CheckBoxSearchInSubfolders->setChecked(Settings.SearchInSubfolders);
    CheckBoxOneFileSystem->setChecked(Settings.OneFileSystem);
    CheckBoxAutoscrollList->setChecked(Settings.AutoscrollList);
    CheckBoxShowFullPath->setChecked(Settings.ShowFullPath);
    CheckBoxShowSize->setChecked(Settings.ShowSize);
    CheckBoxAnalysis->setChecked(Settings.Analyze);

    TabSheetExtra = new QWidget;
    auto* extra = new QVBoxLayout(TabSheetExtra);
    extra->setSpacing(4);
    // Each period list beside its box where both fit, else below it.
    CheckBoxCompareCreated = new WrapCheckBox(196, TabSheetExtra);
    CheckBoxCompareModified = new WrapCheckBox(196, TabSheetExtra);
    CheckBoxCompareAccessed = new WrapCheckBox(196, TabSheetExtra);
    ComboBoxCompareCreated = PeriodList(TabSheetExtra);
    ComboBoxCompareModified = PeriodList(TabSheetExtra);
    ComboBoxCompareAccessed = PeriodList(TabSheetExtra);
    extra->addLayout(new CaptionValueLayout(CheckBoxCompareCreated, ComboBoxCompareCreated, 6));
    extra->addLayout(new CaptionValueLayout(CheckBoxCompareModified, ComboBoxCompareModified, 6));
    extra->addLayout(new CaptionValueLayout(CheckBoxCompareAccessed, ComboBoxCompareAccessed, 6));
    extra->addStretch(1);

    PageControlHotSettings->addTab(TabSheetBasic, AppIcon("page-basic"), QString());
    PageControlHotSettings->addTab(TabSheetExtra, AppIcon("page-extra"), QString());
    PageControlHotSettings->setUsesScrollButtons(false);
    hot->addWidget(PageControlHotSettings);
    panel->addWidget(GroupBoxHotSettings);

    GroupBoxDetails = new QGroupBox(Panel);
    auto* detailsBox = new QVBoxLayout(GroupBoxDetails);
    detailsBox->setContentsMargins(6, 6, 6, 6);
    detailsBox->setSpacing(3);
    // One row per value: the caption on the left, the value right-aligned at the right edge,
    // or on a line of its own below the caption where the two do not fit side by side (long
    // date formats, long captions).
    auto addRow = [&](QLabel*& caption, QLabel*& value) {
        caption = new QLabel(GroupBoxDetails);
        value = ValueLabel(GroupBoxDetails);
        detailsBox->addLayout(new CaptionValueLayout(caption, value));
    };
    addRow(LabelSize, LabelSizeInMiB);
    addRow(LabelOnDisk, LabelSizeOnDisk);
    addRow(LabelCreated, LabelDateOfCreate);
    addRow(LabelModified, LabelDateOfModified);
    addRow(LabelAccessed, LabelDateOfAccessed);
    LabelAttributes = new QLabel(GroupBoxDetails);
    QFont underlined = LabelAttributes->font();
    underlined.setUnderline(true);
    LabelAttributes->setFont(underlined);
    LabelAttributes->setWordWrap(true); // it also says when the file is gone
    detailsBox->addWidget(LabelAttributes);
    LabelReadOnly = new AttributeLabel(GroupBoxDetails);
    LabelHidden = new AttributeLabel(GroupBoxDetails);
    LabelArchival = new AttributeLabel(GroupBoxDetails);
    LabelSystem = new AttributeLabel(GroupBoxDetails);
    detailsBox->addLayout(
        new AttributeGridLayout(LabelReadOnly, LabelHidden, LabelArchival, LabelSystem));
    panel->addWidget(GroupBoxDetails);

    panel->addStretch();
    ButtonStartStop = new QPushButton(Panel);
    ButtonStartStop->setIcon(AppIcon("start-search"));
    ButtonStartStop->setIconSize(QSize(48, 48));
    ButtonStartStop->setFixedHeight(65);
    ButtonStartStop->setDefault(true);
    QFont bigger = ButtonStartStop->font();
    bigger.setPointSizeF(bigger.pointSizeF() * 1.15);
    bigger.setBold(true);
    ButtonStartStop->setFont(bigger);
    m_buttonFontSize = bigger.pointSizeF();
    panel->addWidget(ButtonStartStop);

    outer->addWidget(Panel);
    auto* splitter = new QFrame(central);
    splitter->setFrameShape(QFrame::VLine);
    splitter->setFrameShadow(QFrame::Sunken);
    splitter->setFixedWidth(5);
    outer->addWidget(splitter);

    ListBox = new ResultListView(&Settings, central);
    Model = new ResultListModel(this);
    connect(Model, &ResultListModel::sorted, this, &TMainForm::ShowSortedList);
    Model->setAccessibleText([this](const FileInfo& f) { return RowSpokenText(f); });
    Model->setAccessibleDescription([this](const FileInfo& f) { return RowSpokenDetails(f); });
    ListBox->setModel(Model);
    RowDelegate = new ResultRowDelegate(&Settings, &UserLocale, ListImages(), ListBox);
    ListBox->setRowDelegate(RowDelegate);
    ListAndMap = new QSplitter(Qt::Horizontal, central);
    ListAndMap->setObjectName("ListAndMap");
    ListAndMap->setChildrenCollapsible(false);
    ListAndMap->addWidget(ListBox);
    BuildMap(ListAndMap);
    ListAndMap->addWidget(MapPanel);
    ListAndMap->setStretchFactor(0, 1);
    ListAndMap->setStretchFactor(1, 0);
    outer->addWidget(ListAndMap, 1);
    setCentralWidget(central);

    // The state and the count at least 100 pixels wide; all three whole in every language.
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new WholeLabel(i < 2 ? 100 : 0, this);
        StatusPanels[i]->setContentsMargins(4, 0, 4, 0);
    }
    statusBar()->addWidget(StatusPanels[0]);
    statusBar()->addWidget(StatusPanels[1]);
    statusBar()->addWidget(StatusPanels[2]);
    // The folder being read takes what is left and gives way first.
    StatusFolder = new ElidedLabel(this);
    StatusFolder->setContentsMargins(4, 0, 4, 0);
    statusBar()->addWidget(StatusFolder, 1);
    StatusUnreadable = new ClickableLabel([this] { ShowUnreadableList(); }, this);
    StatusUnreadable->setContentsMargins(4, 0, 4, 0);
    StatusUnreadable->setCursor(Qt::PointingHandCursor);
    StatusUnreadable->hide();
    statusBar()->addPermanentWidget(StatusUnreadable);
    SearchEndAnnouncement = new SpokenAnnouncement(statusBar());
}

void TMainForm::FitTextsToPanel() {
    // The panel keeps its width in every language: where the page names do not fit beside
    // their pictures, they get less room around them, and only where even the least room is
    // too little do the pages drop their pictures; a Start/Stop caption that is too long gets
    // a smaller font rather than being cut.
    auto* bar = static_cast<SteadyTabBar*>(PageControlHotSettings->tabBar());
    const int available = PageControlHotSettings->width();
    const auto fits = [&] { return bar->sizeHint().width() <= available; };
    for (const bool pictures : {true, false}) {
        PageControlHotSettings->setTabIcon(0, pictures ? AppIcon("page-basic") : QIcon());
        PageControlHotSettings->setTabIcon(1, pictures ? AppIcon("page-extra") : QIcon());
        int padding = bar->naturalPadding();
        bar->setPadding(padding);
        while (!fits() && padding - 2 >= SteadyTabBar::LeastPadding) {
            padding -= 2;
            bar->setPadding(padding);
        }
        if (fits()) {
            break;
        }
    }
    QFont font = ButtonStartStop->font();
    const int room = kPanelWidth - 14 - ButtonStartStop->iconSize().width() - 36;
    for (double size = m_buttonFontSize; size >= 7.0; size -= 0.5) {
        font.setPointSizeF(size);
        if (QFontMetrics(font).horizontalAdvance(ButtonStartStop->text()) <= room) {
            break;
        }
    }
    ButtonStartStop->setFont(font);
}

void TMainForm::SetHotSettingsStyle(int style) {
    // Tabs, buttons or flat buttons: the tab bar draws its tabs as push buttons for the two
    // button looks.
    PageControlHotSettings->setDocumentMode(style != 0);
    PageControlHotSettings->tabBar()->setDrawBase(style == 0);
    if (auto* bar = dynamic_cast<SteadyTabBar*>(PageControlHotSettings->tabBar())) {
        bar->setLook(style);
    }
}

void TMainForm::ConnectHandlers() {
    connect(ButtonStartStop, &QPushButton::clicked, this, &TMainForm::ButtonStartStopClick);
    new EnterPressesButton(this, ButtonStartStop);
    // The page pictures fit or not by the real width, known only once the panel is laid out.
    new WidthWatcher(PageControlHotSettings, [this] { FitTextsToPanel(); });
    connect(SpeedButtonUpdateDrives, &QToolButton::clicked, this, &TMainForm::FillDriveList);
    connect(ButtonBrowseFolder, &QToolButton::clicked, this, &TMainForm::BrowseForFolder);

    // Each box mirrors its setting; the display boxes repaint the list, the date boxes enable
    // their period lists.
    auto mirror = [this](QCheckBox* box, bool TSettings::*field, auto then) {
        connect(box, &QCheckBox::toggled, this, [this, field, then](bool on) {
            Settings.*field = on;
            then();
        });
    };
    auto nothing = [] {};
    auto repaint = [this] { ListBox->viewport()->update(); };
    mirror(CheckBoxSearchInSubfolders, &TSettings::SearchInSubfolders, nothing);
    mirror(CheckBoxOneFileSystem, &TSettings::OneFileSystem, nothing);
    mirror(CheckBoxAutoscrollList, &TSettings::AutoscrollList, nothing);
    mirror(CheckBoxShowSize, &TSettings::ShowSize, repaint);
    mirror(CheckBoxShowFullPath, &TSettings::ShowFullPath, repaint);
    mirror(CheckBoxAnalysis, &TSettings::Analyze, repaint);
    mirror(CheckBoxCompareCreated, &TSettings::CompareCreated,
           [this] { ComboBoxCompareCreated->setEnabled(CheckBoxCompareCreated->isChecked()); });
    mirror(CheckBoxCompareModified, &TSettings::CompareModified,
           [this] { ComboBoxCompareModified->setEnabled(CheckBoxCompareModified->isChecked()); });
    mirror(CheckBoxCompareAccessed, &TSettings::CompareAccessed,
           [this] { ComboBoxCompareAccessed->setEnabled(CheckBoxCompareAccessed->isChecked()); });

    connect(ListBox->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) {
                    ListBoxClick();
                }
            });
    // The details show a selected row: a Ctrl+click that takes the current row out of the
    // selection makes another selected row current.
    connect(ListBox->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        QItemSelectionModel* selection = ListBox->selectionModel();
        const QModelIndex current = selection->currentIndex();
        if (current.isValid() && !selection->isSelected(current) && selection->hasSelection()) {
            selection->setCurrentIndex(selection->selection().constFirst().topLeft(),
                                       QItemSelectionModel::NoUpdate);
        }
    });
    ListBox->onRowAction = [this](RowZone zone, int row) { RowAction(zone, row); };
}
