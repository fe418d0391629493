/*
 * Describes every menu, toolbar, side-panel list, popup and coloured label of the main window as
 * trees of CommandEntry values, built once by Build and handed out through MainCommandMap. Small
 * helpers each take an entry by value, set one or two fields and return it, so they nest, as in
 * Bold(Sub(...)). Captions and hints are kept as untranslated source strings marked with
 * QT_TRANSLATE_NOOP under the contexts "TMainForm" and "MainMenu", and CommandText and MenuText
 * translate them, each in its own context. A hint is the entry's own text or, when that is empty,
 * the one Hints keeps for its command; each is a title, a CR LF pair, then the body.
 */
#include "CommandMap.h"

#include <map>

#include <QCoreApplication>

namespace {

using Kind = CommandEntry::Kind;

// Builds a plain entry whose Type and flags keep CommandEntry's defaults; an empty hint leaves
// EffectiveHint to look the command up in Hints.
CommandEntry Item(const QString& caption, const QString& command, int tag = 0,
                  const QString& hint = {}) {
    CommandEntry e;
    e.Caption = caption;
    e.Command = command;
    e.Tag = tag;
    e.Hint = hint;
    return e;
}

// Greys the entry out but keeps it in its menu, unlike Hidden, which also clears Visible.
CommandEntry Disabled(CommandEntry e) {
    e.Enabled = false;
    return e;
}

// Clears Visible as well as Enabled; Build applies it to filter 13 and to the help item.
CommandEntry Hidden(CommandEntry e) {
    e.Enabled = false;
    e.Visible = false;
    return e;
}

// Like the other modifiers, it takes the entry by value and returns the changed copy, so the calls
// nest around Item and Sub.
CommandEntry Bold(CommandEntry e) {
    e.Bold = true;
    return e;
}

// Sets the key sequence text only; the captions of the File items carry their keys as plain text
// instead.
CommandEntry Keys(CommandEntry e, const QString& shortcut) {
    e.Shortcut = shortcut;
    return e;
}

// Makes the entry checkable and gives its starting state, as for the menu styles, where only XP
// Style (111) starts checked.
CommandEntry Check(CommandEntry e, bool checked) {
    e.Checkable = true;
    e.Checked = checked;
    return e;
}

// A submenu gets a caption, an optional hint and its children, moved in rather than copied; it has
// no shortcut parameter, so Build sets Shortcut on the returned entry for most top-level menus.
CommandEntry Sub(const QString& caption, std::vector<CommandEntry> children,
                 const QString& hint = {}) {
    CommandEntry e;
    e.Type = Kind::Submenu;
    e.Caption = caption;
    e.Hint = hint;
    e.Children = std::move(children);
    return e;
}

// Only the type is set; Build uses separators only in the popup.
CommandEntry Separator() {
    CommandEntry e;
    e.Type = Kind::Separator;
    return e;
}

// Hints shared by menu entries, panel entries and the Hints map, kept as TMainForm source text so
// that one translation serves all of them.
const QString MosaicHint = QT_TRANSLATE_NOOP("TMainForm", "모자이크\r\n사진에 모자이크(Mosaic) 필터를 적용 합니다.");
const QString SharpHint = QT_TRANSLATE_NOOP("TMainForm", "날카롭게\r\n사진을 날카롭게 하는 필터를 적용 합니다. 계속 누르면 더욱 날카롭게 됩니다.");
const QString MuddyHint = QT_TRANSLATE_NOOP("TMainForm", "흐리게\r\n사진을 부드럽게 하는 필터를 적용 합니다. 계속 누르면 더욱 부드럽게 됩니다.");
const QString WaveHint = QT_TRANSLATE_NOOP("TMainForm", "웨이브 효과 (Wave)\r\n이미지에 웨이브 효과를 적용 합니다.");
const QString MoreMosaicHint =
    QT_TRANSLATE_NOOP("TMainForm", "모자이크 (Mosaic)\r\n이미지에 모자이크효과를 적용합니다. 모자이크의 강도를 조절합니다.");
const QString CropHint = QT_TRANSLATE_NOOP("TMainForm", "자르기\r\n마우스 왼쪽 버튼으로 사각형을 만들어 \"더블클릭\" 하시면 원하는 크기로 잘라 집니다.");
const QString BatchHint = QT_TRANSLATE_NOOP("TMainForm", "일괄적용 (한꺼번에 바꾸기)\r\n이미지의 폭과 높이, 용량, 확장자, 파일이름을 한꺼번에 수정 합니다.");
const QString WebPrintHint = QT_TRANSLATE_NOOP("TMainForm", "사진인화\r\n키보앨범에서 사진을 인화 합니다. (사진의 품질을 높게 수정/인화 하여 빠르게 배송합니다.)");
const QString PhoneHint = QT_TRANSLATE_NOOP("TMainForm", "핸드폰 전송\r\n편집된 사진을 핸드폰으로 전송 할 수 있도록 합니다.");

// Only tags 1, 10 and 11 carry a hint: tag 10 gives SharpHint and tag 4 an empty one. For the
// others EffectiveHint also finds nothing, because Hints has no key for TBXItemApplyFilter, nor
// for the side panel's ImgApplyFilter.
CommandEntry Filter(const QString& caption, int tag) {
    QString hint = tag == 1 ? MosaicHint : tag == 10 ? SharpHint : tag == 11 ? MuddyHint : QString();
    return Item(caption, "TBXItemApplyFilter", tag, hint);
}

// The advanced filters' hints by number, 111..123. All thirteen are enabled: the plug-in handles
// every number, so the user reaches every effect it has.
QString MoreFilterHint(int tag) {
    // Indexed by tag minus 111, so 119 reads slot 8, the GaussianBlur text. Slots 0 and 3 stay
    // null because 111 and 114 return the shared WaveHint and MoreMosaicHint before the table is
    // read.
    static const char* const hints[] = {
        nullptr,
        QT_TRANSLATE_NOOP("TMainForm", "고급회전 (Rotate)\r\n이미지를 원하는 각도로 회전 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "샤픈효과 (Sharpen)\r\n이미지를 선명하게 하는 샤픈 효과를 적용 합니다."),
        nullptr,
        QT_TRANSLATE_NOOP("TMainForm", "스프레이 (Spray)\r\n이미지에 스프레이를 뿌린 듯한 효과를 적용 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "스플릿 블러 (SplitBlur)\r\n이미지에 스플릿 블러 효과를 적용 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "수평효과 (HorzShift)\r\n이미지를 수평 방향으로 밀어내는 효과를 적용 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "수직효과 (VertShift)\r\n이미지를 수직 방향으로 밀어내는 효과를 적용 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "가우시안 블러 (GaussianBlur)\r\n이미지에 가우시안 블러 효과를 적용 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "단색 노이즈 추가 (MonoNoise)\r\n이미지에 단색 노이즈를 추가 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "컬러 노이즈 추가 (ColorNoise)\r\n이미지에 컬러 노이즈를 추가 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "볼록 효과 (FishEye)\r\n이미지에 볼록 렌즈(FishEye) 효과를 적용 합니다."),
        QT_TRANSLATE_NOOP("TMainForm", "트위스트 (Twist)\r\n이미지에 트위스트(Twist) 효과를 적용 합니다."),
    };
    if (tag == 111) return WaveHint;
    if (tag == 114) return MoreMosaicHint;
    // The range check keeps the index within the thirteen slots; any tag outside 111..123 gets an
    // empty hint.
    return tag >= 111 && tag <= 123 ? QString(hints[tag - 111]) : QString();
}

// Every advanced filter shares one command; only the tag tells the entries apart.
CommandEntry MoreFilter(const QString& caption, int tag) {
    return Item(caption, "TBXItemMoreFilters", tag, MoreFilterHint(tag));
}

// Builds the whole map in one pass. Being in the unnamed namespace, it is reached only through
// MainCommandMap, which keeps the result.
CommandMap Build() {
    CommandMap m;

    // The File captions include their key combinations as text and no Shortcut is set on these
    // items; Alt+F goes on the menu entry itself after Sub returns.
    CommandEntry file = Sub(QT_TRANSLATE_NOOP("MainMenu", "파일(F)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "새작업"), "actFileNew"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "열기     (Ctrl+O)"), "actFileOpen"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "저장     (Ctrl+S)"), "actFileSave"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "종료"), "actFileQuit"),
    });
    file.Shortcut = "Alt+F";

    CommandEntry edit = Sub(QT_TRANSLATE_NOOP("MainMenu", "편집(E)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "취소"), "actEditUndo"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "다시 실행"), "actEditRedo"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "복사"), "actEditCopy"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "붙여넣기"), "actEditPaste"),
    });
    edit.Shortcut = "Ctrl+E";

    // The menu style items share one command and differ by tag (0, 111 and 222); the four view
    // toggles after them all start checked.
    CommandEntry view = Sub(QT_TRANSLATE_NOOP("MainMenu", "보기(V)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "사진 (EXIF) 정보 보기"), "TBXItemViewPhotoInfo"),
        Sub(QT_TRANSLATE_NOOP("MainMenu", "메뉴 스타일"), {
            Check(Item(QT_TRANSLATE_NOOP("MainMenu", "Default"), "TBXItemMenuStyle", 0), false),
            Check(Item(QT_TRANSLATE_NOOP("MainMenu", "XP Style"), "TBXItemMenuStyle", 111), true),
            Check(Item(QT_TRANSLATE_NOOP("MainMenu", "Stripes"), "TBXItemMenuStyle", 222), false),
        }),
        Check(Item(QT_TRANSLATE_NOOP("MainMenu", "주 도구모음"), "TBXItemViewToolbar", 0,
                   QT_TRANSLATE_NOOP("TMainForm", "주 도구모음\r\n주 도구 모음을 보이거나 감추거나 합니다.")), true),
        Check(Item(QT_TRANSLATE_NOOP("MainMenu", "서브메뉴"), "TBXItemViewSubMenu", 0,
                   QT_TRANSLATE_NOOP("TMainForm", "서브메뉴 \r\n서브메뉴를 보이게 하거나 안보이게 합니다.")), true),
        Check(Item(QT_TRANSLATE_NOOP("MainMenu", "썸네일(Thumbnail) 창"), "TBXItemViewThumbnail", 0,
                   QT_TRANSLATE_NOOP("TMainForm", "썸네일 창\r\n썸네일 창을 보이거나 감추거나 합니다.")), true),
        Check(Item(QT_TRANSLATE_NOOP("MainMenu", "힌트(도움말)"), "TBXItemViewHint", 0,
                   QT_TRANSLATE_NOOP("TMainForm", "힌트(도움말) 창\r\n힌트 창을 보이게 하거나 안보이게 합니다.")), true),
        Sub(QT_TRANSLATE_NOOP("MainMenu", "확대"), {
            Item(QT_TRANSLATE_NOOP("MainMenu", "× 2"), "TBXItemZoomInX2"),
            Item(QT_TRANSLATE_NOOP("MainMenu", "× 3"), "TBXItemZoomInX3"),
        }, QT_TRANSLATE_NOOP("TMainForm", "확대\r\n사진의 크기 확대")),
        Sub(QT_TRANSLATE_NOOP("MainMenu", "축소"), {
            Item(QT_TRANSLATE_NOOP("MainMenu", "× 2"), "TBXItemZoomOutX2"),
            Item(QT_TRANSLATE_NOOP("MainMenu", "× 3"), "TBXItemZoomOutX3"),
        }, QT_TRANSLATE_NOOP("TMainForm", "축소\r\n사진의 크기 축소")),
        Item(QT_TRANSLATE_NOOP("MainMenu", "원본 크기"), "actViewZoomActual"),
        // Each language by its own name: the entry is found whatever the language shown (the
        // English texts only add their mnemonics).
        Sub(QT_TRANSLATE_NOOP("MainMenu", "언어 / Language"), {
            Check(Item(QT_TRANSLATE_NOOP("MainMenu", "한국어"), "TBXItemLanguage", 0), true),
            Check(Item(QT_TRANSLATE_NOOP("MainMenu", "English"), "TBXItemLanguage", 1), false),
        }),
    });
    view.Shortcut = "Ctrl+V";

    // Rotation takes its submenu hint from Hints through CommandHint, so it shows the same text as
    // the toolbar's actImageRotate. The wallpaper items share one command with tags 0, 1, 2 and
    // 999, and the captures share one with tags 111, 222 and 333.
    CommandEntry image = Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "이미지(I)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "자르기"), "TBXItemImageCrop", 0, CropHint),
        Item(QT_TRANSLATE_NOOP("MainMenu", "이미지 크기변경"), "actImageSizeControl"),
        Sub(QT_TRANSLATE_NOOP("MainMenu", "이미지 회전"), {
            Item(QT_TRANSLATE_NOOP("MainMenu", "오른쪽으로 90'"), "actImageRotateR90"),
            Item(QT_TRANSLATE_NOOP("MainMenu", "왼쪽으로 90'"), "actImageRotateL90"),
            Item(QT_TRANSLATE_NOOP("MainMenu", "180'"), "actImageRotate180"),
        }, CommandHint("actImageRotate")),
        Sub(QT_TRANSLATE_NOOP("MainMenu", "뒤집기"), {
            Item(QT_TRANSLATE_NOOP("MainMenu", "상하 뒤집기"), "actImageFlipV"),
            Item(QT_TRANSLATE_NOOP("MainMenu", "좌우 뒤집기"), "actImageFlipH"),
        }, QT_TRANSLATE_NOOP("TMainForm", "뒤집기\r\n사진을 뒤집습니다.")),
        Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "바탕화면 만들기"), {
            Item(QT_TRANSLATE_NOOP("MainMenu", "가운데"), "TBXItemSetWallpaperStyleAndDel", 0),
            Item(QT_TRANSLATE_NOOP("MainMenu", "바둑판"), "TBXItemSetWallpaperStyleAndDel", 1),
            Item(QT_TRANSLATE_NOOP("MainMenu", "늘이기"), "TBXItemSetWallpaperStyleAndDel", 2),
            Item(QT_TRANSLATE_NOOP("MainMenu", "지우기"), "TBXItemSetWallpaperStyleAndDel", 999),
        }, QT_TRANSLATE_NOOP("TMainForm", "바탕화면\r\n바탕화면을 곧바로 만듭니다. (가운데, 바둑판, 늘이기, 바탕화면 지우기) "))),
        Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "캡처하기"), {
            Item(QT_TRANSLATE_NOOP("MainMenu", "오브젝트 캡처"), "TBXItemImgCaptures", 111,
                 QT_TRANSLATE_NOOP("TMainForm", "오브젝트 캡처하기\r\n마우스로 선택한 오브젝트를 캡처 합니다.")),
            Item(QT_TRANSLATE_NOOP("MainMenu", "사각 드래그 캡처"), "TBXItemImgCaptures", 222,
                 QT_TRANSLATE_NOOP("TMainForm", "사각 드래그 캡처하기\r\n마우스로 캡처할 영역을 드래그 하여 캡처 합니다.")),
            Item(QT_TRANSLATE_NOOP("MainMenu", "바탕화면"), "TBXItemImgCaptures", 333,
                 QT_TRANSLATE_NOOP("TMainForm", "바탕화면 캡처하기\r\n바탕화면(키보이미지 에디터의 뒷 배경)을 캡처 합니다.")),
        }, QT_TRANSLATE_NOOP("TMainForm", "캡처하기\r\n오브젝트, 드래그, 바탕화면을 캡처 합니다."))),
    }));
    image.Shortcut = "Ctrl+I";

    // None of these has a hint of its own; each takes its text from Hints by command, so
    // actColorCH shows the 16-bit text.
    CommandEntry colour = Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "컬러(C)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "흑백 (1Bit)"), "actColorBW"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "Half Tone"), "actColorHalftone"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "16 그레이 (4Bit)"), "actColorG16"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "256 그레이 (8Bit)"), "actColorG256"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "16 컬러 (4Bit)"), "actColorC16"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "256 컬러 (8Bit)"), "actColorC256"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "하이 컬러 (16Bit)"), "actColorCH"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "트루 컬러 (24Bit)"), "actColorCT"),
    }));
    colour.Shortcut = "Ctrl+C";

    // The two TBXItemColorChange1 entries differ only by tag, 1 and 2; the other two have no tag.
    CommandEntry adjust = Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "조정(B)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "사이즈 줄이기 (Compress)"), "TBXItemColorCompress"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "빨강(R)/초록(G)/파랑(B)"), "TBXItemColorChange3"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "명도/대조/감마"), "TBXItemColorChange1", 1),
        Item(QT_TRANSLATE_NOOP("MainMenu", "색조/채도"), "TBXItemColorChange1", 2),
    }));
    adjust.Shortcut = "Ctrl+B";

    // Tags 0 to 14 go through Filter with one command. Tag 13 is hidden as well as disabled, so
    // the visible numbers skip from 12 to 14. The effects after them have commands of their own
    // and carry no tag.
    CommandEntry filter = Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "필터(T)"), {
        Filter(QT_TRANSLATE_NOOP("MainMenu", "원본 이미지로..."), 0),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "모자이크 (Mosaic)"), 1),
        // The same recipes as the side panel's "수    묵    화" (2) and "유           화" (3).
        Filter(QT_TRANSLATE_NOOP("MainMenu", "수묵화 (India ink) "), 2),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "유화 (Oilify)"), 3),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "음각 (Emboss)"), 4),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "포스터 (Posterize)"), 5),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "빛노출 (Solarize)"), 6),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "잡음 (Noise)"), 7),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "반전 (Invert)"), 8),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "흑색톤 (Black)"), 9),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "날카롭게 (sharp)"), 10),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "흐리게 (muddy)"), 11),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "색연필 윤곽 효과 (colored pencil)"), 12),
        Hidden(Filter(QT_TRANSLATE_NOOP("MainMenu", "노이즈 제거"), 13)),
        Filter(QT_TRANSLATE_NOOP("MainMenu", "가장자리 효과  (the edge)"), 14),
        Item(QT_TRANSLATE_NOOP("MainMenu", "비내리는 효과 (Rain)"), "actHightClassMotionBlur"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "세피아 (Sepia)"), "TBXItemFilterSepia"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "블루색상 (Blue Tone)"), "TBXItemFilterBlueTone"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "바람 (Wind)"), "TBXItemFilterWindKakusan"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "바람 (대각선 방향 Wind)"), "TBXItemFilterWindGizaGizaHart"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "선 테두리 만들기 (Line Frame)"), "TBXItemFilterButtonize"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "타일 이미지 만들기 (Tile)"), "TBXItemFilterTiles"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "이미지 비틀기"), "actViewShearImage"),
        Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "고급 필터들"), {
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "웨이브 효과 (Wave)"), 111),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "고급회전 (Rotate)"), 112),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "샤픈효과 (Sharpen)"), 113),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "모자이크 (Mosaic)"), 114),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "스프레이 (Spray)"), 115),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "스플릿 블러 (SplitBlur)"), 116),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "수평효과 (HorzShift)"), 117),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "수직효과 (VertShift)"), 118),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "가우시안 블러 (GaussianBlur)"), 119),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "단색 노이즈 추가 (MonoNoise)"), 120),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "컬러 노이즈 추가 (ColorNoise)"), 121),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "볼록 효과 (FishEye)"), 122),
            MoreFilter(QT_TRANSLATE_NOOP("MainMenu", "트위스트 (Twist)"), 123),
        })),
    }));
    filter.Shortcut = "Ctrl+T";

    // The batch submenu and its three items, tagged 1 to 3, all show BatchHint, as does the
    // panel's actHightClassApplyFolder.
    CommandEntry high = Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "고급기능(S)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "레이어 삽입"), "actHightClassLayer"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "이미지 합성"), "actHightClassMix"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "보더(테두리) 삽입"), "actHightClassAlphaBorder"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "PC 카메라"), "actHightClassPCCam"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "뽀샤시"), "actControlBBoshasy"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "비트맵"), "actControlPixelCombine"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "사진 액자 삽입"), "actHightClassInputFrame"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "적목제거"), "actHightClassRedEye"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "워터마크"), "actHightClassAccessory"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "글씨쓰기"), "actHightClassInputText"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "코믹 캐릭터 만들기"), "actHightClassComicFilter"),
        Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "일괄적용"), {
            Item(QT_TRANSLATE_NOOP("MainMenu", "크기변경 (Width * Height)"), "TBXItemBatchProcess", 1, BatchHint),
            Item(QT_TRANSLATE_NOOP("MainMenu", "사이즈/확장자 변경 (Compress)"), "TBXItemBatchProcess", 2, BatchHint),
            Item(QT_TRANSLATE_NOOP("MainMenu", "파일이름변경 (ReName)"), "TBXItemBatchProcess", 3, BatchHint),
        }, BatchHint)),
    }));
    high.Shortcut = "Ctrl+S";

    // Built apart so it can be underlined and coloured, which no helper does; the ResultFunc panel
    // entry for the same command keeps the plain look.
    CommandEntry webPrint = Bold(Item(QT_TRANSLATE_NOOP("MainMenu", "사진인화"), "TBXItemResultWebPrint", 0, WebPrintHint));
    webPrint.Underline = true;
    webPrint.Colour = "blue";
    CommandEntry phone = Keys(Item(QT_TRANSLATE_NOOP("MainMenu", "핸드폰 전송"), "actResultFuncPhone", 0, PhoneHint), "Ctrl+H");
    phone.Underline = true;
    phone.Colour = "green";
    // Unlike the other top-level menus, this one gets no Shortcut of its own; its items carry
    // Ctrl+A, Ctrl+H, Ctrl+W, Ctrl+M and Ctrl+P through Keys.
    CommandEntry result = Bold(Sub(QT_TRANSLATE_NOOP("MainMenu", "결과활용(R)"), {
        webPrint,
        Keys(Item(QT_TRANSLATE_NOOP("MainMenu", "압축하기"), "actResultFuncAddToZip"), "Ctrl+A"),
        phone,
        Keys(Item(QT_TRANSLATE_NOOP("MainMenu", "웹 올리기"), "actResultFuncWebTrans"), "Ctrl+W"),
        Keys(Item(QT_TRANSLATE_NOOP("MainMenu", "이메일 전송"), "actResultFuncMail"), "Ctrl+M"),
        Keys(Item(QT_TRANSLATE_NOOP("MainMenu", "인쇄하기"), "actResultFuncPrint"), "Ctrl+P"),
    }));

    // In Qt menu text the doubled ampersand shows one literal ampersand instead of marking a
    // mnemonic. Update stays visible but disabled, and Help is hidden.
    CommandEntry about = Sub(QT_TRANSLATE_NOOP("MainMenu", "대하여(A)"), {
        Item(QT_TRANSLATE_NOOP("MainMenu", "(About) Kivo Image Editor"), "TBXItemAbout"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "키보앨범 홈페이지"), "TBXItemImageHomePage"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "Kivo Image Editor Q&&A"), "TBXItemImageQNA"),
        Disabled(Item(QT_TRANSLATE_NOOP("MainMenu", "업데이트"), "TBXItemImageUpdate")),
        Item(QT_TRANSLATE_NOOP("MainMenu", "최신버전 다운받기"), "TBXItemImageDN"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "제휴문의"), "TBXItemImageCooperation"),
        Hidden(Item(QT_TRANSLATE_NOOP("MainMenu", "도움말 (F1)"), "TBXItemImageHelp")),
    });
    about.Shortcut = "Ctrl+A";

    // Lists the top-level menus in the order built above.
    m.Menus = {file, edit, view, image, colour, adjust, filter, high, result, about};

    // The toolbar's crop button is checkable and starts unchecked; it has its own command,
    // btnCrop, with the same CropHint as the menu's TBXItemImageCrop.
    CommandEntry crop = Check(Item(QT_TRANSLATE_NOOP("TMainForm", "자르기"), "btnCrop", 0, CropHint), false);
    // Most toolbar entries take their hint from Hints. The original-image, zoom-in and zoom-out
    // buttons carry their own, and for the zoom commands this replaces the Hints text.
    m.Toolbar = {
        Item(QT_TRANSLATE_NOOP("TMainForm", "새작업"), "actFileNew"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "열  기"), "actFileOpen"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "저  장"), "actFileSave"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "복  사"), "actEditCopy"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "붙여넣기"), "actEditPaste"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "취  소"), "actEditUndo"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "다시 실행"), "actEditRedo"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "원본이미지"), "TBXItemOriginalImg", 0,
             QT_TRANSLATE_NOOP("TMainForm", "원본으로\r\n작업 내용을 무시하고 원본 사진으로 되돌립니다.")),
        Item(QT_TRANSLATE_NOOP("TMainForm", "확  대"), "actViewZoomIn", 0,
             QT_TRANSLATE_NOOP("TMainForm", "확대\r\n마우스 왼쪽버튼을 누를 때마다 사진 크기가 확대 됩니다.")),
        Item(QT_TRANSLATE_NOOP("TMainForm", "원  본"), "actViewZoomActual"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "축  소"), "actViewZoomOut", 0,
             QT_TRANSLATE_NOOP("TMainForm", "축소\r\n마우스 왼쪽버튼을 누를 때마다 사진 크기가 축소 됩니다.")),
        crop,
        Item(QT_TRANSLATE_NOOP("TMainForm", "크기변경"), "actImageSizeControl"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "회  전"), "actImageRotate"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "상하"), "actImageFlipV"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "좌우 "), "actImageFlipH"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "명도"), "TBXItemChangeBrightness"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "채도"), "TBXItemChangeHue"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "비트맵"), "actControlPixelCombine"),
    };

    // Side-panel buttons for the advanced functions. Only the batch one has an explicit hint; the
    // rest take theirs from Hints by command.
    m.HighFunc = {
        Item(QT_TRANSLATE_NOOP("TMainForm", "뽀   샤   시"), "actControlBBoshasy"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "적 목 제 거"), "actHightClassRedEye"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "이미지합성"), "actHightClassMix"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "레이어삽입"), "actHightClassLayer"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "글 자 쓰 기"), "actHightClassInputText"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "워 터 마 크"), "actHightClassAccessory"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "PC 카메라"), "actHightClassPCCam"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "일괄바꾸기"), "actHightClassApplyFolder", 0, BatchHint),
        Item(QT_TRANSLATE_NOOP("TMainForm", "코믹캐릭터"), "actHightClassComicFilter"),
    };
    // The last four entries have an empty command and are disabled; a hint lookup by the empty
    // command finds nothing.
    m.ContentFunc = {
        Item(QT_TRANSLATE_NOOP("TMainForm", "액 자 삽 입"), "actHightClassInputFrame"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "보 더 삽 입"), "actHightClassAlphaBorder"),
        Disabled(Item(QT_TRANSLATE_NOOP("TMainForm", "편   지   지"), "")),
        Disabled(Item(QT_TRANSLATE_NOOP("TMainForm", "스티커제작"), "")),
        Disabled(Item(QT_TRANSLATE_NOOP("TMainForm", "명함만들기"), "")),
        Disabled(Item(QT_TRANSLATE_NOOP("TMainForm", "달력만들기"), "")),
    };
    // The same commands as the Result menu, without its styling or shortcuts.
    m.ResultFunc = {
        Item(QT_TRANSLATE_NOOP("TMainForm", "사 진 인 화"), "TBXItemResultWebPrint", 0, WebPrintHint),
        Item(QT_TRANSLATE_NOOP("TMainForm", "압 축 하 기"), "actResultFuncAddToZip"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "핸드폰전송"), "actResultFuncPhone", 0, PhoneHint),
        Item(QT_TRANSLATE_NOOP("TMainForm", "웹 올 리 기"), "actResultFuncWebTrans"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "이메일전송"), "actResultFuncMail"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "인 쇄 하 기"), "actResultFuncPrint"),
    };

    // Reuses Filter's caption, tag and hint but swaps the command for ImgApplyFilter, so a panel
    // filter goes through a command other than the menu's TBXItemApplyFilter.
    auto panelFilter = [](const QString& caption, int tag) {
        CommandEntry e = Filter(caption, tag);
        e.Command = "ImgApplyFilter";
        return e;
    };
    // Identical to MoreFilter: the panel and the menu share TBXItemMoreFilters and the tag.
    auto panelMore = [](const QString& caption, int tag) {
        CommandEntry e = MoreFilter(caption, tag);
        return e;
    };
    // Panel order, not tag order: 9 comes before 8, and 13 has no button.
    m.FilterFunc = {
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "원           본"), 0),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "모 자   이 크"), 1),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "수    묵    화"), 2),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "유           화"), 3),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "음           각"), 4),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "포    스    터"), 5),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "빛    노    출"), 6),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "잡           음"), 7),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "흑           백"), 9),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "반           전"), 8),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "날 카   롭 게"), 10),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "흐    리    게"), 11),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "색연필 윤 곽"), 12),
        panelFilter(QT_TRANSLATE_NOOP("TMainForm", "가장자리효과"), 14),
        Item(QT_TRANSLATE_NOOP("TMainForm", "비내리는효과"), "actHightClassMotionBlur"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "세    피    아"), "TBXItemFilterSepia"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "블    루    톤"), "TBXItemFilterBlueTone"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "바 람 (Wind)"), "TBXItemFilterWindKakusan"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "바람(대각선)"), "TBXItemFilterWindGizaGizaHart"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "선   테 두 리"), "TBXItemFilterButtonize"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "타 일 이미지"), "TBXItemFilterTiles"),
        Item(QT_TRANSLATE_NOOP("TMainForm", "이미지비틀기"), "actViewShearImage"),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "웨    이    브"), 111),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "고 급   회 전"), 112),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "샤 픈   효 과"), 113),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "고급모자이크"), 114),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "스 프   레 이"), 115),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "스플릿  블러"), 116),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "수 평   효 과"), 117),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "수 직   효 과"), 118),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "가우시안블러"), 119),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "단색  노이즈"), 120),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "컬러  노이즈"), 121),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "볼 록   효 과"), 122),
        panelMore(QT_TRANSLATE_NOOP("TMainForm", "트 위   스 트"), 123),
    };

    // Repeats the File, Edit and zoom commands in groups split by separators, with captions marked
    // under MainMenu like the menus' own.
    m.Popup = {
        Item(QT_TRANSLATE_NOOP("MainMenu", "열기"), "actFileOpen"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "저장 "), "actFileSave"),
        Separator(),
        Item(QT_TRANSLATE_NOOP("MainMenu", "복사"), "actEditCopy"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "붙여넣기"), "actEditPaste"),
        Separator(),
        Item(QT_TRANSLATE_NOOP("MainMenu", "취소"), "actEditUndo"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "다시 실행"), "actEditRedo"),
        Separator(),
        Item(QT_TRANSLATE_NOOP("MainMenu", "실제크기"), "actViewZoomActual"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "확대 (+)"), "actViewZoomIn"),
        Item(QT_TRANSLATE_NOOP("MainMenu", "축소 (-)"), "actViewZoomOut"),
    };

    // printLabel shares TBXItemResultWebPrint with the menu. phoneLabel has its own command,
    // lblMenuHandPhone, which Hints does not list, so PhoneHint is given explicitly. p2pLabel ends
    // up with no hint.
    CommandEntry printLabel = Bold(Item(QT_TRANSLATE_NOOP("TMainForm", "사진인화  "), "TBXItemResultWebPrint", 0, WebPrintHint));
    printLabel.Colour = "blue";
    CommandEntry phoneLabel = Bold(Item(QT_TRANSLATE_NOOP("TMainForm", "핸드폰전송  "), "lblMenuHandPhone", 0, PhoneHint));
    phoneLabel.Colour = "green";
    CommandEntry p2pLabel = Bold(Item(QT_TRANSLATE_NOOP("TMainForm", "P2P 최강"), "lblMenuP2P"));
    p2pLabel.Colour = "teal";
    m.MenuLabels = {printLabel, phoneLabel, p2pLabel};
    return m;
}

// Built on the first call and kept. Keys are command names and values are TMainForm source text;
// several reuse the shared constants, so an entry's hint and its command's hint agree.
const std::map<QString, QString>& Hints() {
    static const std::map<QString, QString> hints = {
        {"actFileNew", QT_TRANSLATE_NOOP("TMainForm", "새 이미지\r\n새로운 작업을 할 수 있도록 모든 작업을 초기화 합니다.")},
        {"actFileOpen", QT_TRANSLATE_NOOP("TMainForm", "열기\r\n내 사진 폴더를 열어 새로운 사진을 불러 옵니다.")},
        {"actFileSave", QT_TRANSLATE_NOOP("TMainForm", "저장\r\n편집된 사진을 저장 합니다.")},
        {"actEditUndo", QT_TRANSLATE_NOOP("TMainForm", "취소\r\n작업한 사진을 작업하기 직전 단계로 되돌립니다.")},
        {"actEditRedo", QT_TRANSLATE_NOOP("TMainForm", "다시 실행\r\n취소한 작업을 다시 실행 합니다.")},
        {"actEditCopy", QT_TRANSLATE_NOOP("TMainForm", "복사\r\n사진을 복사하여 작업화면에 올립니다.")},
        {"actEditPaste", QT_TRANSLATE_NOOP("TMainForm", "붙여넣기\r\n복사한 사진 또는 클립보드의 데이터를 작업화면에 붙입니다. (MS Word나 Excel, HWP 등에서의 이미지 또는 도표 등도 붙여넣기 가능)")},
        {"TBXItemOriginalImg", QT_TRANSLATE_NOOP("TMainForm", "원본으로\r\n작업 내용을 무시하고 원본 사진으로 되돌립니다.")},
        {"actViewZoomIn", QT_TRANSLATE_NOOP("TMainForm", "확대\r\n사진의 크기를 증가 시킵니다.")},
        {"actViewZoomOut", QT_TRANSLATE_NOOP("TMainForm", "축소\r\n사진의 크기를 축소 합니다.")},
        {"actViewZoomActual", QT_TRANSLATE_NOOP("TMainForm", "원본크기\r\n사진을 원본 크기로 되돌립니다.")},
        {"actImageSizeControl", QT_TRANSLATE_NOOP("TMainForm", "크기변경\r\n사진크기를 원하는대로 변경 합니다. ")},
        {"actImageRotate", QT_TRANSLATE_NOOP("TMainForm", "회전\r\n사진을 회전 시킵니다.")},
        {"actImageRotateR90", QT_TRANSLATE_NOOP("TMainForm", "회전\r\n사진을 오른쪽으로 90' 회전 시킵니다.")},
        {"actImageRotateL90", QT_TRANSLATE_NOOP("TMainForm", "회전\r\n사진을 왼쪽으로 90' 회전 시킵니다.")},
        {"actImageRotate180", QT_TRANSLATE_NOOP("TMainForm", "회전\r\n사진을 180' 회전 시킵니다.")},
        {"actImageFlipH", QT_TRANSLATE_NOOP("TMainForm", "좌우\r\n물체 모양을 좌우로 변경 합니다.")},
        {"actImageFlipV", QT_TRANSLATE_NOOP("TMainForm", "상하\r\n사진을 상하로 뒤집습니다.")},
        {"actViewShearImage", QT_TRANSLATE_NOOP("TMainForm", "이미지 비틀기\r\n이미지를 수평, 수직 방향으로 비틉니다.")},
        {"TBXItemColorCompress", QT_TRANSLATE_NOOP("TMainForm", "사이즈 줄이기 (Compress)\r\n이미지 또는 디카 사진의 사이즈(Size)를 최대 10배까지 줄입니다.")},
        {"actColorBW", QT_TRANSLATE_NOOP("TMainForm", "B / W 컬러\r\n사진의 컬러를 블랙 / 화이트로 바꿉니다. ")},
        {"actColorHalftone", QT_TRANSLATE_NOOP("TMainForm", "HalfTone \r\n사진의 컬러를 HalfTone으로 바꿉니다.")},
        {"actColorG16", QT_TRANSLATE_NOOP("TMainForm", "4 비트 그레이\r\n사진의 컬러를 4 비트 그레이로 바꿉니다.")},
        {"actColorG256", QT_TRANSLATE_NOOP("TMainForm", "8 비트 그레이\r\n사진의 컬러를 8 비트 그레이로 바꿉니다.")},
        {"actColorC16", QT_TRANSLATE_NOOP("TMainForm", "4 비트 컬러\r\n사진의 컬러를 4 비트로 바꿉니다.")},
        {"actColorC256", QT_TRANSLATE_NOOP("TMainForm", "8 비트 컬러\r\n사진의 컬러를 8 비트로 바꿉니다.")},
        {"actColorCH", QT_TRANSLATE_NOOP("TMainForm", "하이 컬러\r\n사진의 컬러를 16 비트로 바꿉니다.")},
        {"actColorCT", QT_TRANSLATE_NOOP("TMainForm", "하이 컬러\r\n사진의 컬러를 24 비트로 바꿉니다.")},
        {"actControlBBoshasy", QT_TRANSLATE_NOOP("TMainForm", "뽀샤시\r\n얼굴을 뽀얗게 해주는 뽀샤시 효과를 적용 합니다.")},
        {"actControlPixelCombine", QT_TRANSLATE_NOOP("TMainForm", "비트맵 합성\r\n동일한 사진의 비트맵을 합성합니다.")},
        {"actHightClassMotionBlur", QT_TRANSLATE_NOOP("TMainForm", "비내리는 효과\r\n사진에 비내리는 효과를 입힙니다.")},
        {"actHightClassComicFilter",
         QT_TRANSLATE_NOOP("TMainForm", "코믹 캐릭터 만들기\r\n인물 사진에서 얼굴이나 몸 등 원하는 곳을 마우스로 클릭하면 코믹한 캐릭터를 만들어 줍니다.")},
        {"actHightClassRedEye", QT_TRANSLATE_NOOP("TMainForm", "적목제거\r\n사진에 드래그 만으로 적목을 제거 합니다.")},
        {"actHightClassInputFrame", QT_TRANSLATE_NOOP("TMainForm", "액자\r\n사진에 여러 가지 모양의 액자를 입힙니다.")},
        {"actHightClassLayer", QT_TRANSLATE_NOOP("TMainForm", "레이어\r\n여러개의 사진을 겹치게 하여 멋진 합성화면을 만듭니다.")},
        {"actHightClassMix", QT_TRANSLATE_NOOP("TMainForm", "사진 합성\r\n원본 사진에 다양한 효과를 주어 새로운 합성사진을 만듭니다.")},
        {"actHightClassAccessory", QT_TRANSLATE_NOOP("TMainForm", "워터마크\r\n사진에 워터마크를  삽입 합니다.")},
        {"actHightClassInputText", QT_TRANSLATE_NOOP("TMainForm", "텍스트 삽입\r\n사진에 텍스트를 입력 합니다. (Exif 정보가 존재 하면 디폴트 텍스트는 Exif 정보, 없으면 날짜 정보)")},
        {"actHightClassAlphaBorder", QT_TRANSLATE_NOOP("TMainForm", "테두리 삽입\r\n이미지에 고급스런 테두리를 삽입 합니다.")},
        {"actHightClassPCCam", QT_TRANSLATE_NOOP("TMainForm", "PC 카메라\r\n작업 컴퓨터에 연결되어 있는 PC카메라를 이용해서 사진을 찍습니다.")},
        {"actResultFuncAddToZip", QT_TRANSLATE_NOOP("TMainForm", "압축하기\r\n폴더 압축하기와 파일을 추가하여 압축하기를 지원 합니다.")},
        {"actResultFuncWebTrans", QT_TRANSLATE_NOOP("TMainForm", "웹 올리기\r\nFTP 정보를 입력 하시면, 화일을 업로드 하실 수 있습니다.")},
        {"actResultFuncMail", QT_TRANSLATE_NOOP("TMainForm", "이메일 전송\r\n사진을 자동 첨부하여 메일로 보낼 수 있도록 합니다.")},
        {"actResultFuncPhone", PhoneHint},
        {"actResultFuncPrint", QT_TRANSLATE_NOOP("TMainForm", "인쇄하기\r\n간단하게 인쇄를 하도록 합니다.")},
        {"TBXItemResultWebPrint", WebPrintHint},
        {"TBXItemBatchProcess", BatchHint},
        {"actHightClassApplyFolder", BatchHint},
        {"btnCrop", CropHint},
        {"TBXItemImageCrop", CropHint},
    };
    return hints;
}

}  // namespace

// Returns the untranslated source text, or an empty string for any command Hints does not list,
// including an empty command.
QString CommandHint(const QString& command) {
    auto it = Hints().find(command);
    return it == Hints().end() ? QString() : it->second;
}

// Looks the text up under TMainForm only; as with QCoreApplication::translate, a string with no
// translation in that context comes back unchanged.
QString CommandText(const QString& source) {
    return QCoreApplication::translate("TMainForm", source.toUtf8().constData());
}

// The MainMenu counterpart of CommandText. The same source can translate differently here, since a
// caption such as "새작업" is marked under both contexts.
QString MenuText(const QString& source) {
    return QCoreApplication::translate("MainMenu", source.toUtf8().constData());
}

// The entry's own hint wins; otherwise the command's is used. The menu's actImageSizeControl item
// has none, so it shows the Hints text, while the toolbar's zoom-in button keeps its own.
QString CommandEntry::EffectiveHint() const { return Hint.isEmpty() ? CommandHint(Command) : Hint; }

// A function-local static: the first caller builds it, only once even with concurrent callers, and
// it lasts until exit, so the returned reference stays valid.
const CommandMap& MainCommandMap() {
    static const CommandMap map = Build();
    return map;
}

// Returned by reference to a function-local static, like MainCommandMap. These keys are kept apart
// from CommandEntry::Shortcut, which Build sets only through Keys and on the top-level menus.
const std::vector<AssignedShortcut>& CodeShortcuts() {
    // Keypad plus and minus; Ctrl+1 to Ctrl+8 for the colour commands in menu order.
    static const std::vector<AssignedShortcut> shortcuts = {
        {"actViewZoomIn", "+"},       {"actViewZoomOut", "-"},   {"actColorBW", "Ctrl+1"},
        {"actColorHalftone", "Ctrl+2"}, {"actColorG16", "Ctrl+3"}, {"actColorG256", "Ctrl+4"},
        {"actColorC16", "Ctrl+5"},    {"actColorC256", "Ctrl+6"}, {"actColorCH", "Ctrl+7"},
        {"actColorCT", "Ctrl+8"},
    };
    return shortcuts;
}
