#include "StatusTextKo.h"

#include "kivo/imaging/Status.h"

const char* StatusTextKo(int status) {
    switch (status) {
        case SUCCESS: return "성공";
        case ERROR_NO_MEMORY: return "메모리가 부족합니다";
        case ERROR_NO_BITMAP: return "사진이 없습니다";
        case ERROR_INV_PARAMETER: return "잘못된 값입니다";
        case ERROR_FILE_OPEN: return "파일을 열 수 없습니다";
        case ERROR_FILE_READ: return "파일을 읽을 수 없습니다";
        case ERROR_FILE_WRITE: return "파일을 쓸 수 없습니다";
        case ERROR_FILE_FORMAT: return "알 수 없는 형식의 파일입니다";
        case ERROR_FILE_CORRUPT: return "사진 데이터가 손상되었거나 잘려 있습니다";
        case ERROR_FEATURE_NOT_SUPPORTED: return "지원하지 않는 종류의 사진입니다";
        case ERROR_IMAGE_TOO_LARGE: return "사진이 너무 큽니다";
        case ERROR_USER_ABORT: return "취소되었습니다";
        case ERROR_INV_BITSPERPIXEL: return "이 형식으로 저장할 수 없는 색상 수입니다";
        case ERROR_INV_FORMAT: return "알 수 없는 파일 형식 코드입니다";
        case ERROR_NO_CLIPBOARD_DATA: return "클립보드에 사진이 없습니다";
        case ERROR_NO_SCREEN: return "캡처할 화면이 없습니다";
        case ERROR_DISK_FULL: return "디스크 공간이 부족합니다";
        case ERROR_ACCESS_DENIED: return "쓰기 권한이 없습니다";
        case ERROR_FILE_READONLY: return "읽기 전용 파일입니다";
        case ERROR_PATH_NOT_FOUND: return "폴더가 없습니다";
        case ERROR_READONLY_DISK: return "읽기 전용 디스크입니다";
        case ERROR_FILE_EXISTS: return "같은 이름의 파일이 이미 있습니다";
        case FAILURE: return "작업을 하지 못했습니다";
        default: return "내부 오류가 발생했습니다";
    }
}
