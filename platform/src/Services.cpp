/*
 * Supplies the real desktop services built on Qt: message boxes, file, colour, font and text
 * pickers, a registry kept in an INI file, URL, folder, program and mail launching, and a clock.
 * Current() builds one Services struct from the Real* singletons on its first call, and
 * ScopedServices overwrites members of that same struct in place, so every caller of Current()
 * sees the change at once. File dialogs turn the "Desc|patterns|" filter format into Qt filters
 * with QtNameFilters and map the dialog's choice back to a 1-based index with NameFilterIndex.
 * PlainExtensions skips entries exactly as QtNameFilters does, so its list lines up with the
 * filters index for index.
 */
#include <algorithm>
#include <chrono>

#include <QApplication>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>

#include "kivo/platform/Platform.h"

namespace kivo::platform {

namespace {

// Maps Icon and Buttons onto a QMessageBox and the clicked standard button back onto Answer;
// labels are translated and never affect the result.
class QtMessageBoxes final : public MessageBoxes {
public:
    Answer Show(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                Buttons buttons) override {
        QMessageBox box(parent);
        // The editor passes its caption as the Korean text: shown in the language installed.
        box.setWindowTitle(QCoreApplication::translate("MessageBox", caption.toUtf8().constData()));
        // Windows-style "\r\n" breaks become "\n"; only the copy is changed, not the caller's
        // text.
        box.setText(QString(text).replace("\r\n", "\n"));
        switch (icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
        case Icon::Error: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        }
        // The button texts of the system's own message boxes, in the language installed.
        auto add = [&](QMessageBox::StandardButton b, const QString& label) {
            // addButton returns the new button so its label can be replaced; exec still returns
            // the standard button's value, which the switch below reads.
            box.addButton(b)->setText(label);
        };
        switch (buttons) {
        case Buttons::Ok: add(QMessageBox::Ok, QCoreApplication::translate("MessageBox", "확인")); break;
        case Buttons::OkCancel:
            add(QMessageBox::Ok, QCoreApplication::translate("MessageBox", "확인"));
            add(QMessageBox::Cancel, QCoreApplication::translate("MessageBox", "취소"));
            break;
        case Buttons::YesNo:
            add(QMessageBox::Yes, QCoreApplication::translate("MessageBox", "예(&Y)"));
            add(QMessageBox::No, QCoreApplication::translate("MessageBox", "아니요(&N)"));
            break;
        case Buttons::YesNoDefaultNo:
            add(QMessageBox::Yes, QCoreApplication::translate("MessageBox", "예(&Y)"));
            add(QMessageBox::No, QCoreApplication::translate("MessageBox", "아니요(&N)"));
            // Enter now picks 아니요, so a hurried key press does not confirm.
            box.setDefaultButton(QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            add(QMessageBox::Yes, QCoreApplication::translate("MessageBox", "예(&Y)"));
            add(QMessageBox::No, QCoreApplication::translate("MessageBox", "아니요(&N)"));
            add(QMessageBox::Cancel, QCoreApplication::translate("MessageBox", "취소"));
            break;
        }
        // The caption whole in the title bar, even above a short message.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(WindowWidthForTitle(box.windowTitle()), 0),
                          grid->rowCount(), 0, 1, grid->columnCount());
        // Cancel and any other close fall to the default branch: No for the two Yes/No kinds,
        // Cancel otherwise.
        switch (box.exec()) {
        case QMessageBox::Ok: return Answer::Ok;
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        default:
            return buttons == Buttons::YesNo || buttons == Buttons::YesNoDefaultNo ? Answer::No
                                                                                   : Answer::Cancel;
        }
    }
};

// Qt's own file dialog sizes its detail columns for short English texts; translated type names
// and dates were cut off. The size, type and date columns follow what they hold, the name
// column takes the rest, and the dialog starts large enough for all four.
void FitDetailColumns(QFileDialog& dialog) {
    // Only Qt's own widget dialog has a child named "treeView"; it is looked up by that object
    // name.
    auto* list = dialog.findChild<QTreeView*>("treeView");
    if (!list) return;  // a native dialog lays itself out
    QHeaderView* header = list->header();
    // With the last section stretching it would absorb the spare width instead of the name column.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int i = 1; i < header->count(); ++i)
        header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
    // expandedTo only grows the dialog: a larger size is kept, and a smaller one becomes at least
    // 820×500.
    dialog.resize(dialog.size().expandedTo(QSize(820, 500)));
}

// The plain extension of each type of a "Desc|*.a;*.b|…" filter ("png" for "*.png;*.x"): the
// first pattern's, or empty when it is no bare "*.ext".
QStringList PlainExtensions(const QString& windowsFilter) {
    // Matches only a whole "*.ext" whose extension has no '*', '?', '[', ']' or '.': "*.png" gives
    // "png", while "*.*" and "*.tar.gz" give nothing.
    static const QRegularExpression bare(QStringLiteral("^\\*\\.([^*?\\[\\].]+)$"));
    const QStringList parts = windowsFilter.split('|');
    QStringList extensions;
    // Steps over description/pattern pairs. "PNG|*.png|JPEG|*.jpg;*.jpeg|" splits into five parts;
    // the trailing empty part has no partner and is ignored, giving ["png", "jpg"].
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;  // as QtNameFilters reads them, so the indices agree
        for (const QString& raw : parts[i + 1].split(';', Qt::SkipEmptyParts))
            if (!raw.trimmed().isEmpty()) patterns << raw.trimmed();
        // Same skip as QtNameFilters, so no filter is left out here that appears there.
        if (patterns.isEmpty()) continue;
        const QRegularExpressionMatch m = bare.match(patterns.first());
        // An empty entry keeps the place of a type without a plain extension, so later indices
        // stay aligned.
        extensions << (m.hasMatch() ? m.captured(1) : QString());
    }
    return extensions;
}

// Choosing a type in a save dialog puts its first pattern's text on the typed name's
// extension, which for our case-insensitive patterns is "[pP][nN][gG]": the name gets the
// type's plain extension instead. Qt has changed the name when the type's signal comes.
void KeepPlainExtensionOnTypeChange(QFileDialog& dialog, const QStringList& filters,
                                    const QStringList& extensions) {
    // The dialog is both the sender and the context object, so the connection ends with the
    // dialog. The lists are captured by copy.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog, filters, extensions](const QString& selected) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // NameFilterIndex gives 1 for an unrecognised choice, so such a choice is treated as the
        // first type.
        const int index = NameFilterIndex(filters, selected) - 1;
        // No line edit means a native dialog; types without a plain extension leave the name as Qt
        // made it.
        if (!edit || index < 0 || index >= extensions.size() || extensions[index].isEmpty())
            return;
        const QString name = edit->text();
        const qsizetype dot = name.lastIndexOf('.');
        // No dot, or a name that starts with its only dot, is left alone. So is a dot in a folder
        // part ("a.b/pic"). For example, "pic.[pP][nN][gG]" with JPEG chosen becomes "pic.jpg".
        if (dot <= 0 || name.mid(dot + 1).contains('/')) return;
        edit->setText(name.left(dot + 1) + extensions[index]);
    });
}

// Wraps Qt's standard dialogs. A cancelled picker gives nullopt, an empty string or an answer with
// Accepted false.
class QtPickers final : public Pickers {
public:
    FileAnswer OpenFile(QWidget* parent, const FileRequest& request) override {
        return Run(parent, request, QFileDialog::AcceptOpen);
    }
    FileAnswer SaveFile(QWidget* parent, const FileRequest& request) override {
        return Run(parent, request, QFileDialog::AcceptSave);
    }
    QString Folder(QWidget* parent, const QString& title, const QString& start) override {
        return QFileDialog::getExistingDirectory(parent, title, start);
    }
    std::optional<QColor> Colour(QWidget* parent, const QColor& initial) override {
        // QColorDialog returns an invalid colour when cancelled.
        QColor c = QColorDialog::getColor(initial, parent);
        if (!c.isValid()) return std::nullopt;
        return c;
    }
    std::optional<QFont> Font(QWidget* parent, const QFont& initial) override {
        bool ok = false;
        QFont f = QFontDialog::getFont(&ok, initial, parent);
        if (!ok) return std::nullopt;
        return f;
    }
    std::optional<QString> InputBox(QWidget* parent, const QString& caption, const QString& prompt,
                                    const QString& value) override {
        QInputDialog dialog(parent);
        dialog.setInputMode(QInputDialog::TextInput);
        dialog.setWindowTitle(caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(value);
        // The caption is the question and can be long ("테두리 폭의 값을 입력해 주세요."): the box is
        // made wide enough for the title bar to show it whole beside the window buttons.
        const int titleWidth = QFontMetrics(dialog.font()).horizontalAdvance(caption) + 140;
        dialog.resize(std::max(dialog.sizeHint().width(), titleWidth), dialog.sizeHint().height());
        // A rejected box gives nullopt; an accepted empty field gives an empty string.
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.textValue();
    }

private:
    static FileAnswer Run(QWidget* parent, const FileRequest& request,
                          QFileDialog::AcceptMode mode) {
        QFileDialog dialog(parent, request.Title, request.InitialDir);
        dialog.setAcceptMode(mode);
        // Overwrite confirmation is left to the caller.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        // The filters carry case-insensitive patterns the user need not read.
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        // Opening needs a file that exists; saving accepts any name.
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                           : QFileDialog::AnyFile);
        QStringList filters = QtNameFilters(request.Filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // An out-of-range FilterIndex is pulled into 1..count: with 3 filters, 0 selects the
            // first and 9 the third.
            int index = std::clamp(request.FilterIndex, 1, int(filters.size())) - 1;
            dialog.selectNameFilter(filters[index]);
            // Only save dialogs rewrite the typed extension when the type changes.
            if (mode == QFileDialog::AcceptSave)
                KeepPlainExtensionOnTypeChange(dialog, filters, PlainExtensions(request.Filter));
        }
        if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
        FitDetailColumns(dialog);
        FileAnswer answer;
        // A cancelled dialog returns the default answer: Accepted false and FilterIndex 1.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return answer;
        answer.Accepted = true;
        answer.FileName = dialog.selectedFiles().first();
        // NameFilterIndex returns 1 when filters is empty, so a request without filters reports 1.
        answer.FilterIndex = NameFilterIndex(filters, dialog.selectedNameFilter());
        return answer;
    }
};

// "\SOFTWARE\MORVANE\" under HKEY_CURRENT_USER gives "HKEY_CURRENT_USER/SOFTWARE/MORVANE". An
// empty key, or one made only of separators, gives the root alone. Inner doubled separators are
// kept.
QString GroupFor(const QString& root, const QString& key) {
    QString path = QString(key).replace('\\', '/');
    while (path.startsWith('/')) path.remove(0, 1);
    while (path.endsWith('/')) path.chop(1);
    return path.isEmpty() ? root : root + '/' + path;
}

// Each call opens the INI file afresh and keeps nothing between calls.
class IniRegistry final : public Registry {
public:
    bool WriteString(const QString& root, const QString& key, const QString& name,
                     const QString& value, QString* error) override {
        QString file = RegistryFilePath();
        // Creates the folder so that sync can write the file on first use.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QSettings settings(file, QSettings::IniFormat);
        settings.beginGroup(GroupFor(root, key));
        settings.setValue(name, value);
        settings.endGroup();
        // sync writes the file now and sets status, which the next line reads.
        settings.sync();
        if (settings.status() == QSettings::NoError) return true;
        if (error)
            *error = QString("Failed to set data for '%1' (%2)").arg(name, QDir::toNativeSeparators(file));
        return false;
    }
    std::optional<QString> ReadString(const QString& root, const QString& key,
                                      const QString& name) override {
        QSettings settings(RegistryFilePath(), QSettings::IniFormat);
        settings.beginGroup(GroupFor(root, key));
        // contains tells a missing value apart from one stored as an empty string.
        if (!settings.contains(name)) return std::nullopt;
        return settings.value(name).toString();
    }
    bool DeleteValue(const QString& root, const QString& key, const QString& name) override {
        QSettings settings(RegistryFilePath(), QSettings::IniFormat);
        settings.beginGroup(GroupFor(root, key));
        // A missing value reports false and writes nothing.
        if (!settings.contains(name)) return false;
        settings.remove(name);
        settings.endGroup();
        settings.sync();
        return settings.status() == QSettings::NoError;
    }
};

class QtDesktop final : public Desktop {
public:
    bool OpenUrl(const QString& url) override { return QDesktopServices::openUrl(QUrl(url)); }
    bool OpenFolder(const QString& path) override {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        return QProcess::startDetached(program, arguments);
    }
    bool SendMail(const QString& subject, const QString& attachment) override {
        // xdg-email returns only when some mail programs close their message window: run on the
        // window's thread it would hold the editor until then.
        return QProcess::startDetached("xdg-email", {"--subject", subject, "--attach", attachment});
    }
};

class SystemClock final : public Clock {
public:
    QDateTime Now() override { return QDateTime::currentDateTime(); }
    int64_t Ticks() override {
        using namespace std::chrono;
        // steady_clock never goes back, as Ticks requires. Its epoch is arbitrary, so only
        // differences between two calls mean anything.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

// RealHostLink and RealWallpaper come from the X11 host link and wallpaper sources; the rest come
// from this file.
Services RealServices() {
    return Services{&RealMessageBoxes(), &RealPickers(),  &RealRegistry(), &RealDesktop(),
                    &RealHostLink(),     &RealClock(),    &RealWallpaper()};
}

}  // namespace

// The 120 pixels leave room for the frame's icon and buttons. A title 200 pixels wide in bold
// gives 320.
int WindowWidthForTitle(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(title) + 120;
}

MessageBoxes& RealMessageBoxes() {
    // A function-local static, made on the first call and then shared by every caller.
    static QtMessageBoxes instance;
    return instance;
}
Pickers& RealPickers() {
    static QtPickers instance;
    return instance;
}
Registry& RealRegistry() {
    static IniRegistry instance;
    return instance;
}
Desktop& RealDesktop() {
    static QtDesktop instance;
    return instance;
}
Clock& RealClock() {
    static SystemClock instance;
    return instance;
}

// Built once. Callers that keep the reference see later ScopedServices changes, because those
// write into this same struct.
Services& Current() {
    static Services services = RealServices();
    return services;
}

// The whole struct is copied before any change. Null members of services keep the one currently in
// force, not the real one.
ScopedServices::ScopedServices(const Services& services) : Previous(Current()) {
    Services& now = Current();
    if (services.Messages) now.Messages = services.Messages;
    if (services.Pickers) now.Pickers = services.Pickers;
    if (services.Registry) now.Registry = services.Registry;
    if (services.Desktop) now.Desktop = services.Desktop;
    if (services.Host) now.Host = services.Host;
    if (services.Clock) now.Clock = services.Clock;
    if (services.Wallpaper) now.Wallpaper = services.Wallpaper;
}

// The full copy is restored, so nested scopes unwind correctly when destroyed in reverse order.
ScopedServices::~ScopedServices() { Current() = Previous; }

QString RegistryFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/kivo/registry.ini";
}

int NameFilterIndex(const QStringList& filters, const QString& selected) {
    // With HideNameFilterDetails the dialog hands back the description alone, as its list shows
    // it; a native dialog may hand back the whole filter. Either names one entry.
    static const QRegularExpression details(QStringLiteral("^(.*)\\(([^()]*)\\)$"));
    // simplified collapses whitespace runs, so spacing differences do not prevent a match.
    const QString wanted = selected.simplified();
    for (qsizetype i = 0; i < filters.size(); ++i) {
        // A dialog that returns the whole filter matches here exactly.
        if (filters[i] == selected) return int(i) + 1;
        // Group 1 is the text before the final parenthesised group: "PNG (*.[pP][nN][gG])" gives
        // "PNG ", and simplifying it removes the space.
        QRegularExpressionMatch match = details.match(filters[i]);
        if (match.hasMatch() && match.captured(1).simplified() == wanted) return int(i) + 1;
    }
    // Also the result when filters is empty.
    return 1;
}

// "Bitmap|*.bmp|" becomes "Bitmap (*.[bB][mM][pP])". Descriptions are trimmed and a pair's
// patterns are joined with spaces.
QStringList QtNameFilters(const QString& windowsFilter) {
    QStringList parts = windowsFilter.split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& raw : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            QString pattern = raw.trimmed();
            if (pattern.isEmpty()) continue;
            QString insensitive;
            for (QChar c : pattern) {
                // Only letters with distinct upper and lower forms become bracket pairs. Digits,
                // '*', '.' and letters of scripts without case are copied as they are.
                if (c.isLetter() && c.toLower() != c.toUpper())
                    insensitive += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
                else
                    insensitive += c;
            }
            patterns << insensitive;
        }
        // A pair with no usable pattern adds no filter.
        if (patterns.isEmpty()) continue;
        filters << description + " (" + patterns.join(' ') + ")";
    }
    return filters;
}

}  // namespace kivo::platform
