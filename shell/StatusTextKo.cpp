/*
 * Turns a library status code into text for the user. KoreanText maps each code to a Korean source
 * string, and StatusTextKo passes that string through the installed translators under the
 * StatusText context and returns it as UTF-8.
 */
#include "StatusTextKo.h"

#include <QCoreApplication>

#include "kivo/imaging/Status.h"

namespace {

// QT_TRANSLATE_NOOP only marks each literal for the translation tools under the StatusText context
// and yields it unchanged. The lookup itself happens in StatusTextKo, so both places must use the
// same context.
const char* KoreanText(int status) {
    switch (status) {
        case SUCCESS: return QT_TRANSLATE_NOOP("StatusText", "성공");
        case ERROR_NO_MEMORY: return QT_TRANSLATE_NOOP("StatusText", "메모리가 부족합니다");
        case ERROR_NO_BITMAP: return QT_TRANSLATE_NOOP("StatusText", "사진이 없습니다");
        case ERROR_INV_PARAMETER: return QT_TRANSLATE_NOOP("StatusText", "잘못된 값입니다");
        case ERROR_FILE_OPEN: return QT_TRANSLATE_NOOP("StatusText", "파일을 열 수 없습니다");
        case ERROR_FILE_READ: return QT_TRANSLATE_NOOP("StatusText", "파일을 읽을 수 없습니다");
        case ERROR_FILE_WRITE: return QT_TRANSLATE_NOOP("StatusText", "파일을 쓸 수 없습니다");
        case ERROR_FILE_FORMAT: return QT_TRANSLATE_NOOP("StatusText", "알 수 없는 형식의 파일입니다");
        case ERROR_FILE_CORRUPT: return QT_TRANSLATE_NOOP("StatusText", "사진 데이터가 손상되었거나 잘려 있습니다");
        case ERROR_FEATURE_NOT_SUPPORTED: return QT_TRANSLATE_NOOP("StatusText", "지원하지 않는 종류의 사진입니다");
        case ERROR_IMAGE_TOO_LARGE: return QT_TRANSLATE_NOOP("StatusText", "사진이 너무 큽니다");
        case ERROR_USER_ABORT: return QT_TRANSLATE_NOOP("StatusText", "취소되었습니다");
        case ERROR_INV_BITSPERPIXEL: return QT_TRANSLATE_NOOP("StatusText", "이 형식으로 저장할 수 없는 색상 수입니다");
        case ERROR_INV_FORMAT: return QT_TRANSLATE_NOOP("StatusText", "알 수 없는 파일 형식 코드입니다");
        case ERROR_NO_CLIPBOARD_DATA: return QT_TRANSLATE_NOOP("StatusText", "클립보드에 사진이 없습니다");
        case ERROR_NO_SCREEN: return QT_TRANSLATE_NOOP("StatusText", "캡처할 화면이 없습니다");
        case ERROR_DISK_FULL: return QT_TRANSLATE_NOOP("StatusText", "디스크 공간이 부족합니다");
        case ERROR_ACCESS_DENIED: return QT_TRANSLATE_NOOP("StatusText", "쓰기 권한이 없습니다");
        case ERROR_FILE_READONLY: return QT_TRANSLATE_NOOP("StatusText", "읽기 전용 파일입니다");
        case ERROR_PATH_NOT_FOUND: return QT_TRANSLATE_NOOP("StatusText", "폴더가 없습니다");
        case ERROR_READONLY_DISK: return QT_TRANSLATE_NOOP("StatusText", "읽기 전용 디스크입니다");
        case ERROR_FILE_EXISTS: return QT_TRANSLATE_NOOP("StatusText", "같은 이름의 파일이 이미 있습니다");
        case FAILURE: return QT_TRANSLATE_NOOP("StatusText", "작업을 하지 못했습니다");
        // Any code not listed here, unknown ones included, falls to this general text.
        default: return QT_TRANSLATE_NOOP("StatusText", "내부 오류가 발생했습니다");
    }
}

}  // namespace

std::string StatusTextKo(int status) {
    // When no translator holds the text, as when Korean is installed, translate returns the source
    // text, and toStdString encodes the result as UTF-8.
    return QCoreApplication::translate("StatusText", KoreanText(status)).toStdString();
}
