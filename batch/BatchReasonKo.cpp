/*
 * Turns a BatchReason into the text the batch dialog shows, looking each phrase up through Qt's
 * translator under the "BatchReason" context, so the Korean literals serve as the keys and an
 * installed translation replaces them. QT_TRANSLATE_NOOP only marks the literals for extraction,
 * and Tr does the lookup at run time. Kinds that carry a library status append its status text,
 * kinds that carry an errno append a system reason, and the folder-level kinds append Detail.
 */
#include "BatchReasonKo.h"

#include <cerrno>
#include <cstring>

#include <QCoreApplication>

#include "StatusTextKo.h"

namespace kivo::batch {
namespace {

// A reason in the language installed, as the UTF-8 the reasons are made of.
std::string Tr(const char* text) {
    // With no translation installed, translate hands back the source text, and toStdString gives
    // it as UTF-8.
    return QCoreApplication::translate("BatchReason", text).toStdString();
}

// The system's reason for an errno.
std::string SystemReason(int error) {
    // A few errno values get their own translated phrase; EACCES and EPERM share one, as do ENOSPC
    // and EDQUOT. Any other value falls back to strerror, whose text does not pass through the
    // translator.
    switch (error) {
        case EACCES:
        case EPERM:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "권한이 없습니다"));
        case ENOSPC:
        case EDQUOT:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "저장 공간이 부족합니다"));
        case EROFS:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "읽기 전용 파일 시스템입니다"));
        case ENOENT:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "폴더가 없습니다"));
        case ENOTDIR:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "폴더가 아닌 파일이 경로에 있습니다"));
        case EEXIST:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "같은 이름의 파일이 이미 있습니다"));
        case ENAMETOOLONG:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "이름이 너무 깁니다"));
        case EIO:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "입출력 오류가 났습니다"));
        default:
            return std::strerror(error);
    }
}

}  // namespace

// None yields no text, and every other kind yields a sentence, some with a parenthesised cause.
std::string BatchReasonKo(const BatchReason& r) {
    switch (r.Kind) {
        case BatchReasonKind::None:
            return {};
        case BatchReasonKind::Missing:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "파일이 없습니다"));
        case BatchReasonKind::Read:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "사진을 읽을 수 없습니다 (")) + StatusTextKo(r.Status) + ")";
        case BatchReasonKind::Convert:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "사진을 바꿀 수 없습니다 (")) + StatusTextKo(r.Status) + ")";
        case BatchReasonKind::Write:
            // A read-only status from the library is checked before the errno, because that
            // status, not the errno, explains the failure.
            if (r.Status == ERROR_FILE_READONLY)
                return Tr(QT_TRANSLATE_NOOP("BatchReason", "파일을 쓸 수 없습니다 (")) + StatusTextKo(r.Status) + ")";
            // A missing output folder gets a phrase of its own here rather than SystemReason's
            // ENOENT wording.
            if (r.Error == ENOENT) return Tr(QT_TRANSLATE_NOOP("BatchReason", "결과 폴더가 없습니다"));
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "파일을 쓸 수 없습니다 (")) + SystemReason(r.Error) + ")";
        case BatchReasonKind::NameTaken:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "같은 이름의 파일이 이미 있습니다"));
        case BatchReasonKind::OverwritesOriginal:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "원본 사진을 덮어쓰게 되어 건너뜁니다"));
        case BatchReasonKind::Rename:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "이름을 바꿀 수 없습니다 (")) + SystemReason(r.Error) + ")";
        case BatchReasonKind::NotListed:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "폴더의 사진이 아닙니다"));
        case BatchReasonKind::NoOutputFolder:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "결과 폴더가 정해지지 않았습니다"));
        case BatchReasonKind::OutputFolderCannotBeMade:
            // The system reason goes inside the parentheses, and the folder in Detail follows
            // after a colon.
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "결과 폴더를 만들 수 없습니다 (")) + SystemReason(r.Error) + "): " + r.Detail;
        case BatchReasonKind::OutputFolderIsAFile:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "같은 이름의 파일이 있어 결과 폴더를 만들 수 없습니다: ")) + r.Detail;
        case BatchReasonKind::OutputFolderIsSource:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "결과 폴더가 원본 사진이 있는 폴더와 같은 곳이어서 (링크 등) 원본을 지키려고 "
                   "아무것도 바꾸지 않았습니다: ")) +
                   r.Detail;
        case BatchReasonKind::EmptyBaseName:
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "이름을 지정해 주세요."));
        case BatchReasonKind::BadBaseName:
            // The message is translated in two pieces with Detail spliced between them, so the
            // quoted name itself is never run through the translator.
            return Tr(QT_TRANSLATE_NOOP("BatchReason", "파일이름으로 쓸 수 없는 이름입니다: '")) + r.Detail +
                   Tr(QT_TRANSLATE_NOOP("BatchReason", "'\n'/', 제어 문자, '.'이나 '..'만으로 된 이름은 쓸 수 없습니다. 사진은 그대로 "
                   "두었습니다."));
    }
    // A Kind outside the listed cases gives no text.
    return {};
}

}  // namespace kivo::batch
