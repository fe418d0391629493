/*
 * Builds the main window's widgets and turns the command map into actions. The menu bar, toolbar,
 * dockable side panel and popup are filled from MainCommandMap, and each item becomes a QAction
 * through MakeEntryAction. That action is recorded in Entries, shows its hint on hover, runs
 * RunCommand with the entry's tag, and is enabled only when its command already has a handler.
 * CommandAction separately keeps one action per command, made on first use and added to the form,
 * which carries the keyboard shortcuts set by AssignShortcuts. BuildLayout calls the builders in
 * an order where each widget exists before it is used: ScrollPaintBox before NoticePanel goes into
 * its viewport, and BottomInfoPanel before it is laid out.
 */
#include "FrmMain.h"

// The main window's layout: menus, toolbar, side panel, popup, status bar, hint panel, shortcuts.

#include <algorithm>
#include <cstdlib>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "DrawnIcon.h"
#include "FrmAbout.h"
#include "Hourglass.h"
#include "GeometryCommands.h"
#include "ThumbStrip.h"
#include "WorkArea.h"
#include "kivo/imaging/ColorRes.h"
#include "kivo/imaging/File.h"
#include "kivo/imaging/SaveTable.h"
#include "kivo/imaging/qt/Display.h"
#include "kivo/platform/Platform.h"
#include "FrmMainParts.h"

using namespace kivo::platform;
using namespace MainFormParts;

// Sets an object's text again from the source text stored on it as a property, so the same call
// can run after a change of language. MenuText is used when the menu flag property is true,
// CommandText otherwise. The checks run from the most specific type down: a QAbstractButton is
// also a QWidget, so testing QWidget first would give buttons a window title instead of their
// text. An object with no stored source is left as it is.
void MainFormParts::ApplyText(QObject* object) {
    const QVariant source = object->property(SourceTextProperty);
    if (!source.isValid()) return;
    const QString text = object->property(MenuTextProperty).toBool() ? MenuText(source.toString())
                                                                       : CommandText(source.toString());
    if (auto* action = qobject_cast<QAction*>(object)) action->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(object)) label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(object)) button->setText(text);
    else if (auto* widget = qobject_cast<QWidget*>(object)) widget->setWindowTitle(text);
}

// ---------------------------------------------------------------------------------------------
// Layout

void TMainForm::BuildLayout() {
    // These three attach to the main window itself (menu bar, toolbar area, dock area), not to the
    // client column built below, so they can come first.
    BuildMenus();
    BuildToolbar();
    BuildSidePanel();

    // The central column, top to bottom: the work area with a 7-pixel grey strip at its right, a
    // 7-pixel strip row, the thumbnail panel, then the hint panel.
    auto* client = new QWidget(this);
    client->setObjectName("MainClientPanel");
    auto* clientLayout = new QVBoxLayout(client);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    auto* back = new QFrame(client);
    back->setObjectName("MainBackPanel");
    back->setStyleSheet("#MainBackPanel { background: black; }");
    auto* backLayout = new QVBoxLayout(back);
    backLayout->setContentsMargins(3, 3, 3, 3);
    // The black frame's 3-pixel margins leave a black border around the work area.
    ScrollPaintBox = new TScrollPaintBox(this, back);
    ScrollPaintBox->setObjectName("ScrollPaintBox");
    backLayout->addWidget(ScrollPaintBox);
    // Stretch 1 gives the work area all the width the fixed 7-pixel strip beside it leaves.
    top->addWidget(back, 1);
    auto* rightStrip = new QWidget(client);
    rightStrip->setFixedWidth(7);
    rightStrip->setStyleSheet("background: #A0A0A0;");
    top->addWidget(rightStrip);
    clientLayout->addLayout(top, 1);

    auto* bottomStrip = new QHBoxLayout;
    bottomStrip->setSpacing(0);
    // Starts 145 pixels wide; the side panel's float/dock handler below flips it between 145 and
    // 10.
    DecoPanel2 = new QWidget(client);
    DecoPanel2->setObjectName("DecoPanel2");
    DecoPanel2->setFixedSize(145, 7);
    DecoPanel2->setStyleSheet("background: #808080;");
    bottomStrip->addWidget(DecoPanel2);
    auto* grey = new QWidget(client);
    grey->setFixedHeight(7);
    grey->setStyleSheet("background: #A0A0A0;");
    bottomStrip->addWidget(grey, 1);
    clientLayout->addLayout(bottomStrip);

    // The thumbnail panel: only its header shows at start; the folder tree and the thumbnails
    // are filled by the thumbnail strip.
    BottomThumbPanel = new QWidget(client);
    BottomThumbPanel->setObjectName("BottomThumbPanel");
    // Fixed at 22 pixels, which the 20-pixel headers of both columns fill, so only the headers
    // show.
    BottomThumbPanel->setFixedHeight(22);
    BottomThumbPanel->setAutoFillBackground(true);
    BottomThumbPanel->setStyleSheet("#BottomThumbPanel { background: white; }");
    auto* thumbLayout = new QHBoxLayout(BottomThumbPanel);
    thumbLayout->setContentsMargins(0, 0, 0, 0);
    thumbLayout->setSpacing(0);
    auto* leftMenu = new QWidget(BottomThumbPanel);
    leftMenu->setObjectName("BottomLeftMenuPanel");
    // The folder tree's column keeps a fixed 209 pixels; the thumbnail column beside it takes the
    // rest (stretch 1).
    leftMenu->setFixedWidth(209);
    auto* leftLayout = new QVBoxLayout(leftMenu);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto* treeTop = WithText(new QLabel(leftMenu), QT_TR_NOOP("내 사진 폴더 (My Folder)                "));
    treeTop->setObjectName("lblThumbView");
    treeTop->setFixedHeight(20);
    treeTop->setStyleSheet("background: #F0F0F0; font-weight: bold;");
    leftLayout->addWidget(treeTop);
    PTShellTree = new QTreeView(leftMenu);
    PTShellTree->setObjectName("PTShellTree");
    // While the panel shows only its header, the tree and the grid below it get no height.
    PTShellTree->setMinimumHeight(1);
    PTShellTree->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    leftLayout->addWidget(PTShellTree, 1);
    thumbLayout->addWidget(leftMenu);
    auto* thumbPar = new QWidget(BottomThumbPanel);
    thumbPar->setObjectName("ThumbParPanel");
    auto* parLayout = new QVBoxLayout(thumbPar);
    parLayout->setContentsMargins(0, 0, 0, 0);
    parLayout->setSpacing(0);
    auto* thumbTop = new QWidget(thumbPar);
    thumbTop->setObjectName("ThumbTopPanel");
    thumbTop->setFixedHeight(20);
    thumbTop->setStyleSheet("#ThumbTopPanel { background: #F0F0F0; }");
    auto* thumbTopLayout = new QHBoxLayout(thumbTop);
    thumbTopLayout->setContentsMargins(4, 0, 4, 0);
    auto* upDown = new QLabel("▲", thumbTop);
    upDown->setObjectName("ImgUpDown");
    upDown->setCursor(Qt::PointingHandCursor);
    // The form's eventFilter gets this label's events, as it does for every clickable label and
    // button built here.
    upDown->installEventFilter(this);
    thumbTopLayout->addWidget(upDown);
    auto* folderLabel = new QLabel("   *.bmp, *.jpg, *.gif, *.tif     ", thumbTop);
    folderLabel->setObjectName("lblThumbFolder");
    // A long folder name or pattern list is cut at the panel's edge rather than widening the
    // window past the screen.
    folderLabel->setMinimumWidth(1);
    folderLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    thumbTopLayout->addWidget(folderLabel, 1);
    auto* upTo = new QToolButton(thumbTop);
    upTo->setObjectName("ImgUpToScrollPaintBox");
    WithText(upTo, QT_TR_NOOP("사진 올리기"));
    upTo->setAutoRaise(true);
    upTo->setEnabled(false);  // opens the thumbnail chosen in the strip
    // The hint is kept in its source form ("title\r\ndescription") under "kivoHint"; the language
    // is applied where the hint is shown.
    upTo->setProperty("kivoHint", QT_TR_NOOP("사진 올리기\r\n작업 화면으로 선택된 사진을 올립니다."));
    upTo->installEventFilter(this);
    thumbTopLayout->addWidget(upTo);
    parLayout->addWidget(thumbTop);
    // Icon mode lays the thumbnails out as a grid rather than a list.
    ThumbView = new QListView(thumbPar);
    ThumbView->setObjectName("ThumbView");
    ThumbView->setViewMode(QListView::IconMode);
    ThumbView->setMinimumHeight(1);
    ThumbView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    parLayout->addWidget(ThumbView, 1);
    thumbLayout->addWidget(thumbPar, 1);
    clientLayout->addWidget(BottomThumbPanel);

    // BuildHintPanel is what creates BottomInfoPanel, so it must run before the next line adds
    // that panel.
    BuildHintPanel();
    clientLayout->addWidget(BottomInfoPanel);
    setCentralWidget(client);

    // The start picture inside the work area.
    NoticePanel = new QWidget(ScrollPaintBox->viewport());
    NoticePanel->setObjectName("NoticePanel");
    NoticePanel->setFixedSize(250, 192);
    NoticePanel->setAutoFillBackground(true);
    QPalette pal = NoticePanel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    NoticePanel->setPalette(pal);
    // PaintNotice finds this label by its object name "ImgNotice", so the name must not change,
    // and the label must exist before that call.
    auto* notice = new QLabel(NoticePanel);
    notice->setObjectName("ImgNotice");
    notice->setGeometry(0, 0, 250, 192);
    PaintNotice();
    // Its geometry is the same rectangle PaintNotice draws the "P2P 최강" caption into, so the
    // clickable area lies exactly over the drawn button. The album label at x 129 matches the
    // second caption likewise.
    auto* p2p = new QLabel(NoticePanel);
    p2p->setObjectName("ImgNoticeP2P");
    p2p->setGeometry(16, 148, 105, 26);
    p2p->setCursor(Qt::PointingHandCursor);
    p2p->setProperty("kivoHint", QT_TR_NOOP("P2P 최강\r\n키보 P2P 서비스를 소개 합니다."));
    p2p->installEventFilter(this);
    auto* album = new QLabel(NoticePanel);
    album->setObjectName("ImgNoticeALBUM");
    album->setGeometry(129, 148, 105, 26);
    album->setCursor(Qt::PointingHandCursor);
    album->setProperty("kivoHint", QT_TR_NOOP("키보 앨범\r\n키보 앨범 사진 서비스를 소개 합니다."));
    album->installEventFilter(this);

    // The thumbnail strip is made last, when every widget of the form already exists.
    BuildPopup();
    BuildStatusBar();
    ThumbStrip = new TThumbStrip(*this);
}

// Safe to call before the notice exists: it returns when NoticePanel or its "ImgNotice" label is
// not there yet.
void TMainForm::PaintNotice() {
    auto* notice = NoticePanel ? NoticePanel->findChild<QLabel*>("ImgNotice") : nullptr;
    if (!notice) return;
    // Drawn at the screen's own pixels, so it stays sharp on a scaled display.
    const QPixmap art = DrawnPixmap(QSize(250, 192), notice->devicePixelRatioF(), [&](QPainter& p) {
        // White first, so the corners outside the rounded rectangle show white rather than
        // unpainted pixels.
        p.fillRect(QRect(0, 0, 250, 192), Qt::white);
        QLinearGradient g(0, 0, 250, 192);
        g.setColorAt(0, QColor(0x2E, 0x6E, 0xB5));
        g.setColorAt(1, QColor(0x7F, 0xB8, 0xE8));
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        // Inset 6 pixels on each side: 250 − 12 = 238 wide and 192 − 12 = 180 high, with 12-pixel
        // corner radii.
        p.drawRoundedRect(QRect(6, 6, 238, 180), 12, 12);
        p.setPen(Qt::white);
        // Pixel sizes, not point sizes, keep the text in proportion to the fixed 250 by 192 art
        // whatever the screen's DPI.
        QFont f = font();
        f.setPixelSize(20);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(6, 22, 238, 34), Qt::AlignCenter, "Kivo Image Editor");
        f.setPixelSize(13);
        f.setBold(false);
        p.setFont(f);
        p.drawText(QRect(16, 62, 218, 70), Qt::AlignCenter | Qt::TextWordWrap,
                   tr("키보 이미지 에디터\n사진을 열거나 붙여 넣어\n편집을 시작하세요."));
        f.setPixelSize(12);
        p.setFont(f);
        // The two captions go into the same rectangles as the clickable labels made in BuildLayout
        // (x 16 and x 129, y 148, 105 by 26).
        p.drawText(QRect(16, 148, 105, 26), Qt::AlignCenter, tr("P2P 최강"));
        p.drawText(QRect(129, 148, 105, 26), Qt::AlignCenter, tr("키보 앨범"));
    });
    notice->setPixmap(art);
}

// A sunken 42-pixel strip: a close mark at the top left, an information icon, two maroon text
// lines (bold above plain) that stretch, and the maker notice at the right.
void TMainForm::BuildHintPanel() {
    BottomInfoPanel = new QFrame(this);
    BottomInfoPanel->setObjectName("BottomInfoPanel");
    static_cast<QFrame*>(BottomInfoPanel)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    BottomInfoPanel->setFixedHeight(42);
    BottomInfoPanel->setStyleSheet("#BottomInfoPanel { background: #F0F0F0; }");
    auto* layout = new QHBoxLayout(BottomInfoPanel);
    layout->setContentsMargins(4, 2, 8, 2);
    // Clicks on the × go through the event filter; the hint tells the user the view menu shows the
    // panel again.
    auto* close = new QLabel("×", BottomInfoPanel);
    close->setObjectName("ImgHintShowHide");
    close->setFixedSize(17, 17);
    close->setAlignment(Qt::AlignCenter);
    close->setStyleSheet("border: 1px solid #808080; background: white;");
    close->setCursor(Qt::PointingHandCursor);
    close->setProperty(
        "kivoHint",
        QT_TR_NOOP("힌트(도움말) 창\r\n힌트 창을 닫습니다. 나중에 보이게 하고 싶으시면 보기 메뉴를 참조 하세요."));
    close->installEventFilter(this);
    layout->addWidget(close, 0, Qt::AlignTop);
    auto* icon = new QLabel(BottomInfoPanel);
    // The style's own information icon, scaled to 24 by 24.
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    layout->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    lblInfoItem = new QLabel(BottomInfoPanel);
    lblInfoItem->setObjectName("lblInfoItem");
    lblInfoItem->setStyleSheet("color: maroon; font-weight: bold;");
    lblInfoItemHint = new QLabel(BottomInfoPanel);
    lblInfoItemHint->setObjectName("lblInfoItemHint");
    lblInfoItemHint->setStyleSheet("color: maroon;");
    texts->addWidget(lblInfoItem);
    texts->addWidget(lblInfoItemHint);
    layout->addLayout(texts, 1);
    auto* maker = WithText(new QLabel(BottomInfoPanel),
                           QT_TR_NOOP("키보앨범 (KivoAlbum)\n개인 사용자 무료 프로그램"));
    maker->setObjectName("lblMakerNotice");
    maker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    maker->setStyleSheet("color: #505050;");
    layout->addWidget(maker);
}

// Six panels indexed 0 to 5 in StatusPanels. The document code writes the read time in
// milliseconds to 1, the file name to 2, the zoom to 4 and the colour depth to 5; panel 3 holds
// the progress gauge.
void TMainForm::BuildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar");
    bar->setSizeGripEnabled(true);

    auto* panel0 = new QWidget(bar);
    panel0->setFixedWidth(170);
    auto* p0 = new QHBoxLayout(panel0);
    p0->setContentsMargins(2, 0, 2, 0);
    p0->setSpacing(2);
    // Panel 0 is a 170-pixel box shared by the pixel colour swatch and the mouse position label.
    pbxPixelInfo = new TPixelInfoBox(this, panel0);
    pbxPixelInfo->setObjectName("pbxPixelInfo");
    p0->addWidget(pbxPixelInfo);
    MousePosPanel = new QLabel(panel0);
    MousePosPanel->setObjectName("MousePosPanel");
    MousePosPanel->setStyleSheet("color: teal;");
    p0->addWidget(MousePosPanel, 1);
    bar->addWidget(panel0);
    // Entry 0 of the table is the mouse position label itself, so panel 0 is that label.
    StatusPanels[0] = MousePosPanel;

    // A width of 0 means no fixed width, only a minimum of 60 pixels; any other width fixes the
    // panel to it. Every label is stored in StatusPanels under its index and named
    // "StatusPanel<index>".
    auto addPanel = [&](int index, int width, Qt::Alignment align, const QString& text) {
        auto* label = new QLabel(text, bar);
        label->setObjectName(QString("StatusPanel%1").arg(index));
        if (width > 0) label->setFixedWidth(width);
        else label->setMinimumWidth(60);
        label->setAlignment(align | Qt::AlignVCenter);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[index] = label;
        bar->addWidget(label);
        return label;
    };
    addPanel(1, 0, Qt::AlignHCenter, QString());
    // The file's path gives way first where the window is narrow (a scaled screen), so the
    // panels after it stay whole.
    QLabel* pathPanel = addPanel(2, 355, Qt::AlignLeft, QString());
    pathPanel->setMinimumWidth(80);
    pathPanel->setMaximumWidth(355);
    QLabel* gaugePanel = addPanel(3, 150, Qt::AlignHCenter, QString());
    // Placed at 2,2 and 146 by 17 inside the 150-pixel panel, covering it but for a 2-pixel
    // border; hidden until a progress report shows it.
    Gauge = new QProgressBar(gaugePanel);
    Gauge->setObjectName("Gauge");
    Gauge->setGeometry(2, 2, 146, 17);
    Gauge->setRange(0, 100);
    Gauge->setTextVisible(false);
    Gauge->setStyleSheet("QProgressBar { border: none; background: #E0E0E0; }"
                         "QProgressBar::chunk { background: teal; }");
    Gauge->hide();
    // "Zoom %" is only a placeholder until the status bar is refreshed, which writes a value such
    // as "100 %".
    addPanel(4, 80, Qt::AlignLeft, "Zoom %");
    WithText(addPanel(5, 150, Qt::AlignLeft, QString()), QT_TR_NOOP("이미지 정보"));
}

// Menu and popup entries take the menu form of the caption (the third argument), toolbar and panel
// entries the plain form. The action is parented to owner. The hint and the command and tag are
// captured by value in the hover and trigger slots, so they keep working after entry goes. Entries
// keeps the address of entry, however, so the map's entries must stay alive and unmoved as long as
// the form does.
QAction* TMainForm::MakeEntryAction(const CommandEntry& entry, const QString& place,
                                    QObject* owner) {
    auto* action =
        WithText(new QAction(owner), entry.Caption, place == "menu" || place == "popup");
    action->setObjectName(entry.Command);
    action->setData(entry.Tag);
    action->setCheckable(entry.Checkable);
    action->setChecked(entry.Checked);
    action->setVisible(entry.Visible);
    QFont f = action->font();
    f.setBold(entry.Bold);
    f.setUnderline(entry.Underline);
    action->setFont(f);
    if (!entry.Colour.isEmpty()) action->setProperty("kivoColour", entry.Colour);
    if (!entry.Shortcut.isEmpty()) action->setShortcut(QKeySequence(entry.Shortcut));
    QString hint = entry.EffectiveHint();
    action->setProperty("kivoHint", hint);
    // Hovering shows the entry's hint in the hint panel.
    connect(action, &QAction::hovered, this, [this, hint] { UpdateHintPanel(hint); });
    QString command = entry.Command;
    int tag = entry.Tag;
    connect(action, &QAction::triggered, this, [this, command, tag] { RunCommand(command, tag); });
    Entries.push_back({&entry, action, place});
    // Computed once here; an entry made before its command has a handler starts disabled.
    UpdateEnabled(action, entry);
    return action;
}

// Enabled only when all four hold: the map enables the entry, the entry is visible, it names a
// command, and that command has a handler. A hidden entry therefore stays disabled even when its
// command is registered.
void TMainForm::UpdateEnabled(QAction* action, const CommandEntry& entry) {
    action->setEnabled(entry.Enabled && entry.Visible && !entry.Command.isEmpty() &&
                       HasCommand(entry.Command));
}

// Recursive over submenus. Hiding any menu clears the hint panel back to the window's own hint
// (empty string).
void TMainForm::PopulateMenu(QMenu* menu, const std::vector<CommandEntry>& entries) {
    connect(menu, &QMenu::aboutToHide, this, [this] { UpdateHintPanel(QString()); });
    for (const CommandEntry& e : entries) {
        switch (e.Type) {
        case CommandEntry::Kind::Separator: menu->addSeparator(); break;
        case CommandEntry::Kind::Submenu: {
            // A submenu's title action is not an entry: it gets the caption, bold and hint, but no
            // trigger, and is not recorded in Entries.
            QMenu* sub = menu->addMenu(QString());
            WithText(sub->menuAction(), e.Caption, true);
            QFont f = sub->menuAction()->font();
            f.setBold(e.Bold);
            sub->menuAction()->setFont(f);
            QString hint = e.EffectiveHint();
            sub->menuAction()->setProperty("kivoHint", hint);
            connect(sub->menuAction(), &QAction::hovered, this, [this, hint] { UpdateHintPanel(hint); });
            PopulateMenu(sub, e.Children);
            break;
        }
        case CommandEntry::Kind::Item: menu->addAction(MakeEntryAction(e, "menu", menu)); break;
        }
    }
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    // The menu bar's object name is "MainTBXToolbar"; each top-level menu is named by its
    // untranslated caption.
    bar->setObjectName("MainTBXToolbar");
    QFont barFont = bar->font();
    barFont.setPixelSize(13);
    bar->setFont(barFont);
    for (const CommandEntry& e : MainCommandMap().Menus) {
        QMenu* menu = bar->addMenu(MenuTitle(e));
        menu->setObjectName(e.Caption);
        QFont f = menu->menuAction()->font();
        f.setBold(e.Bold);
        menu->menuAction()->setFont(f);
        PopulateMenu(menu, e.Children);
        // Ctrl shortcuts that open a menu, except where a command owns the same keys (Ctrl+V
        // paste, Ctrl+C copy, Ctrl+S save, Ctrl+A compress): there the command wins.
        static const QStringList taken = {"Ctrl+V", "Ctrl+C", "Ctrl+S", "Ctrl+A"};
        // Example: a menu whose shortcut is "Ctrl+E" gets an opener action; one listed as "Ctrl+V"
        // gets none, leaving the key to paste. Shortcuts that do not start with "Ctrl+" are not
        // bound here.
        if (e.Shortcut.startsWith("Ctrl+") && !taken.contains(e.Shortcut)) {
            auto* opener = new QAction(this);
            opener->setShortcut(QKeySequence(e.Shortcut));
            // Making the menu's own action active on the bar opens that menu as a click on its
            // title would.
            connect(opener, &QAction::triggered, this, [bar, menu] {
                bar->setActiveAction(menu->menuAction());
            });
            // Added to the form rather than to a menu, so the key works whenever the window is
            // active, even while no menu is open.
            addAction(opener);
        }
    }

    // The logo and the three link labels at the right end of the menu bar.
    auto* corner = new QWidget(bar);
    auto* layout = new QHBoxLayout(corner);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(6);
    ImgLogo1 = new QLabel(corner);
    ImgLogo1->setObjectName("ImgLogo1");
    ImgLogo1->setFixedWidth(60);
    // Drawn at 120 by 20 and scaled into a 60-pixel-wide label.
    ImgLogo1->setScaledContents(true);
    ImgLogo1->setPixmap(DrawnPixmap(QSize(120, 20), ImgLogo1->devicePixelRatioF(), [](QPainter& p) {
        QLinearGradient g(0, 0, 120, 0);
        g.setColorAt(0, QColor(255, 255, 255, 0));
        g.setColorAt(1, QColor(0x2E, 0x6E, 0xB5, 90));
        p.fillRect(QRect(0, 0, 120, 20), g);
    }));
    layout->addWidget(ImgLogo1);
    const auto& labels = MainCommandMap().MenuLabels;
    QLabel** targets[3] = {&lblMenuPicPrint, &lblMenuHandPhone, &lblMenuP2P};
    const char* names[3] = {"lblMenuPicPrint", "lblMenuHandPhone", "lblMenuP2P"};
    for (size_t i = 0; i < labels.size() && i < 3; ++i) {
        auto* label = WithText(new QLabel(corner), labels[i].Caption);
        label->setObjectName(names[i]);
        label->setCursor(Qt::PointingHandCursor);
        QFont f = label->font();
        f.setBold(true);
        f.setPixelSize(13);
        label->setFont(f);
        label->setStyleSheet("color: " + labels[i].Colour + ";");
        label->setProperty("kivoHint", labels[i].EffectiveHint());
        // A label has no QAction, so its command, hint and colour travel as properties; the event
        // filter installed on the next line gets its events.
        label->setProperty("kivoCommand", labels[i].Command);
        label->setProperty("kivoColour", labels[i].Colour);
        label->installEventFilter(this);
        layout->addWidget(label);
        *targets[i] = label;
    }
    bar->setCornerWidget(corner, Qt::TopRightCorner);
}

void TMainForm::BuildToolbar() {
    SubTBXToolbar = WithText(addToolBar(QString()), QT_TR_NOOP("주 도구 모음"));
    SubTBXToolbar->setObjectName("SubTBXToolbar");
    // Text below 24 by 22 icons, and the bar cannot be dragged away.
    SubTBXToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    SubTBXToolbar->setIconSize(QSize(24, 22));
    SubTBXToolbar->setMovable(false);
    SubTBXToolbar->toggleViewAction()->setEnabled(false);  // no close button
    for (const CommandEntry& e : MainCommandMap().Toolbar) {
        QAction* a = MakeEntryAction(e, "toolbar", SubTBXToolbar);
        // Drawn at whatever size and device pixel ratio they are shown.
        a->setIcon(ToolbarIcon(e.Command));
        SubTBXToolbar->addAction(a);
        // The tool button of each action reports to the event filter like the other clickable
        // widgets.
        if (QWidget* w = SubTBXToolbar->widgetForAction(a)) w->installEventFilter(this);
        // Kept so the crop button can be reached later.
        if (e.Command == "btnCrop") btnCrop = a;
        if (e.Command == "actEditUndo") {
            // The history list drops down from beside the undo button.
            auto* button = qobject_cast<QToolButton*>(SubTBXToolbar->widgetForAction(a));
            // qobject_cast yields null if the widget is not a QToolButton. The menu is still made
            // then, but it has no parent and is not attached to any button.
            HistoryMenu = new QMenu(button);
            HistoryMenu->setObjectName("HistoryMenu");
            HistoryMenu->setToolTipsVisible(false);
            // The history list is rebuilt from the history on every aboutToShow signal.
            connect(HistoryMenu, &QMenu::aboutToShow, this, [this] { RefreshHistoryMenu(); });
            if (button) {
                button->setMenu(HistoryMenu);
                // MenuButtonPopup splits the button: its face runs undo, its arrow opens the
                // history list.
                button->setPopupMode(QToolButton::MenuButtonPopup);
            }
        }
    }
}

// A coloured column for one group of the side panel: a white-on-dark header (the colour darkened
// by the factor 160) and one 89 by 21 button per entry. setDefaultAction makes each button follow
// its action's text, enabled and checked state. The group has no parent until a page's layout
// takes it.
QWidget* TMainForm::MakeButtonGroup(const std::vector<CommandEntry>& entries,
                                    const QColor& colour, const QString& title) {
    auto* group = new QWidget;
    group->setAutoFillBackground(true);
    QPalette pal = group->palette();
    pal.setColor(QPalette::Window, colour);
    group->setPalette(pal);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(4, 0, 4, 6);
    layout->setSpacing(2);
    auto* head = WithText(new QLabel(group), title);
    head->setAlignment(Qt::AlignCenter);
    head->setFixedHeight(22);
    head->setStyleSheet(QString("background: %1; color: white; font-weight: bold;")
                            .arg(colour.darker(160).name()));
    layout->addWidget(head);
    for (const CommandEntry& e : entries) {
        QAction* a = MakeEntryAction(e, "panel", group);
        auto* button = new QToolButton(group);
        button->setDefaultAction(a);
        button->setAutoRaise(true);
        button->setFixedSize(89, 21);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->installEventFilter(this);
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    return group;
}

void TMainForm::BuildSidePanel() {
    TBXDockablePanel = WithText(new QDockWidget(this), QT_TR_NOOP("서브메뉴"));
    TBXDockablePanel->setObjectName("TBXDockablePanel");
    // The panel may dock only at the left or right edge, at a fixed 123 pixels.
    TBXDockablePanel->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    TBXDockablePanel->setFixedWidth(123);
    TBXDockablePanel->installEventFilter(this);
    PageControl = new QTabWidget(TBXDockablePanel);
    PageControl->setObjectName("PageControl");
    PageControl->setDocumentMode(true);
    // Both page tabs fit the narrow panel side by side.
    PageControl->tabBar()->setExpanding(true);
    PageControl->tabBar()->setUsesScrollButtons(false);
    PageControl->tabBar()->setStyleSheet(
        "QTabBar::tab { color: blue; font-weight: bold; padding: 3px 2px; min-width: 50px; }");

    const auto& map = MainCommandMap();
    // One page: a vertical scroll area with no horizontal bar, holding the groups in a column with
    // a stretch after them, so the groups stay at the top when they are shorter than the page.
    auto makePage = [&](const QString& name, std::initializer_list<QWidget*> groups) {
        auto* scroller = new QScrollArea;
        scroller->setObjectName(name);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setWidgetResizable(true);
        auto* column = new QWidget;
        auto* layout = new QVBoxLayout(column);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        for (QWidget* g : groups) layout->addWidget(g);
        layout->addStretch(1);
        scroller->setWidget(column);
        return scroller;
    };
    // Three groups on the first page, the filter group alone on the second.
    QWidget* high = MakeButtonGroup(map.HighFunc, DelphiColour(12697518), QT_TR_NOOP("고급 기능"));
    high->setObjectName("HighFuncPanel");
    QWidget* content = MakeButtonGroup(map.ContentFunc, DelphiColour(11183249), QT_TR_NOOP("꾸미기"));
    content->setObjectName("ContentFuncPanel");
    QWidget* result = MakeButtonGroup(map.ResultFunc, DelphiColour(13285811), QT_TR_NOOP("결과 활용"));
    result->setObjectName("ResultFuncPanel");
    QWidget* filter = MakeButtonGroup(map.FilterFunc, DelphiColour(14671839), QT_TR_NOOP("필터 효과"));
    filter->setObjectName("FilterFuncPanel");
    PageControl->addTab(makePage("TBXPageScrollerMainFunc", {high, content, result}), QString());
    PageControl->addTab(makePage("TBXPageScrollerFilter", {filter}), QString());
    // Each tab keeps its untranslated caption as tab data, and its shown text is made from that
    // through CommandText.
    PageControl->tabBar()->setTabData(0, QT_TR_NOOP("고급기능"));
    PageControl->tabBar()->setTabData(1, QT_TR_NOOP("필터효과"));
    for (int i = 0; i < 2; ++i)
        PageControl->setTabText(i, CommandText(PageControl->tabBar()->tabData(i).toString()));
    PageControl->widget(0)->setObjectName("TBXPageScrollerMainFunc");
    PageControl->widget(1)->setObjectName("TBXPageScrollerFilter");
    TBXDockablePanel->setWidget(PageControl);
    addDockWidget(Qt::LeftDockWidgetArea, TBXDockablePanel);
    // Runs on each float or dock. The panel's height is set to 550, and DecoPanel2 flips width:
    // 145 docked becomes 10 floating, then 145 again on docking. The flip assumes the panel starts
    // docked at 145. The scroll range and the page scrollers are then brought up to date.
    connect(TBXDockablePanel, &QDockWidget::topLevelChanged, this, [this](bool) {
        TBXDockablePanel->resize(TBXDockablePanel->width(), 550);
        DecoPanel2->setFixedWidth(DecoPanel2->width() == 10 ? 145 : 10);
        UpdateScrollRange();
        ResetPageScrollers();
    });
}

// A flat menu: every entry that is not a separator becomes one action, a submenu-kind entry
// included, with no children.
void TMainForm::BuildPopup() {
    MainPopupMenu = new QMenu(this);
    MainPopupMenu->setObjectName("MainPopupMenu");
    for (const CommandEntry& e : MainCommandMap().Popup) {
        if (e.Type == CommandEntry::Kind::Separator) MainPopupMenu->addSeparator();
        else MainPopupMenu->addAction(MakeEntryAction(e, "popup", MainPopupMenu));
    }
}

// One hidden action per command, made on first request and then returned from CommandActions. It
// is enabled from HasCommand at the moment it is made, runs the command with tag 0, and is added
// to the form so its shortcut works while the window is active. The "command:" prefix keeps its
// name apart from the entry actions, which are named by the bare command.
QAction* TMainForm::CommandAction(const QString& command) {
    auto it = CommandActions.find(command);
    if (it != CommandActions.end()) return it->second;
    auto* action = new QAction(command, this);
    action->setObjectName("command:" + command);
    action->setEnabled(HasCommand(command));
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command, 0); });
    addAction(action);
    CommandActions[command] = action;
    return action;
}

// The fixed list first, then CodeShortcuts. A command present in both ends with the later key, as
// setShortcut replaces what was set before.
void TMainForm::AssignShortcuts() {
    // Shortcuts stored with the actions, then those set in code.
    const std::pair<const char*, QKeySequence> stored[] = {
        {"actFileOpen", QKeySequence("Ctrl+O")}, {"actFileSave", QKeySequence("Ctrl+S")},
        {"actEditUndo", QKeySequence("Ctrl+Z")}, {"actEditCopy", QKeySequence("Ctrl+C")},
        {"actEditPaste", QKeySequence("Ctrl+V")},
    };
    // Each call makes the command's action if it does not exist yet.
    for (const auto& [command, key] : stored) CommandAction(command)->setShortcut(key);
    // Redo answers both keys desktop programs use for it.
    CommandAction("actEditRedo")->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    for (const AssignedShortcut& s : CodeShortcuts()) {
        // The keypad's + and -. X servers' key events reach the shortcut map without the
        // keypad modifier (Qt drops it when it lists the keys an event may stand for), so the
        // plain key is bound beside the keypad one that the menus show.
        if (s.Key == "+" || s.Key == "-") {
            // Example: "+" binds both Keypad+Plus and the plain Plus key to the command; any other
            // key string is bound as given.
            Qt::Key key = s.Key == "+" ? Qt::Key_Plus : Qt::Key_Minus;
            CommandAction(s.Command)->setShortcuts(
                {QKeySequence(Qt::KeypadModifier | key), QKeySequence(key)});
        } else {
            CommandAction(s.Command)->setShortcut(QKeySequence(s.Key));
        }
    }
}
