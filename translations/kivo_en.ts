<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>MessageBox</name>
    <message>
        <source>☆ 키보 앨범 이미지 편집 ☆</source>
        <translation>☆ Kivo Album Image Editor ☆</translation>
    </message>
    <message>
        <source>확인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>예(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>아니요(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
</context>
<context>
    <name>StatusText</name>
    <message>
        <source>성공</source>
        <translation>Success</translation>
    </message>
    <message>
        <source>메모리가 부족합니다</source>
        <translation>Not enough memory</translation>
    </message>
    <message>
        <source>사진이 없습니다</source>
        <translation>There is no picture</translation>
    </message>
    <message>
        <source>잘못된 값입니다</source>
        <translation>Invalid value</translation>
    </message>
    <message>
        <source>파일을 열 수 없습니다</source>
        <translation>The file cannot be opened</translation>
    </message>
    <message>
        <source>파일을 읽을 수 없습니다</source>
        <translation>The file cannot be read</translation>
    </message>
    <message>
        <source>파일을 쓸 수 없습니다</source>
        <translation>The file cannot be written</translation>
    </message>
    <message>
        <source>알 수 없는 형식의 파일입니다</source>
        <translation>Unknown file format</translation>
    </message>
    <message>
        <source>사진 데이터가 손상되었거나 잘려 있습니다</source>
        <translation>The picture data is damaged or cut short</translation>
    </message>
    <message>
        <source>지원하지 않는 종류의 사진입니다</source>
        <translation>This kind of picture is not supported</translation>
    </message>
    <message>
        <source>사진이 너무 큽니다</source>
        <translation>The picture is too large</translation>
    </message>
    <message>
        <source>취소되었습니다</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>이 형식으로 저장할 수 없는 색상 수입니다</source>
        <translation>This number of colours cannot be saved in this format</translation>
    </message>
    <message>
        <source>알 수 없는 파일 형식 코드입니다</source>
        <translation>Unknown file format code</translation>
    </message>
    <message>
        <source>클립보드에 사진이 없습니다</source>
        <translation>There is no picture on the clipboard</translation>
    </message>
    <message>
        <source>캡처할 화면이 없습니다</source>
        <translation>There is no screen to capture</translation>
    </message>
    <message>
        <source>디스크 공간이 부족합니다</source>
        <translation>Not enough disk space</translation>
    </message>
    <message>
        <source>쓰기 권한이 없습니다</source>
        <translation>No permission to write</translation>
    </message>
    <message>
        <source>읽기 전용 파일입니다</source>
        <translation>The file is read-only</translation>
    </message>
    <message>
        <source>폴더가 없습니다</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>읽기 전용 디스크입니다</source>
        <translation>The disk is read-only</translation>
    </message>
    <message>
        <source>같은 이름의 파일이 이미 있습니다</source>
        <translation>A file with the same name already exists</translation>
    </message>
    <message>
        <source>작업을 하지 못했습니다</source>
        <translation>The operation failed</translation>
    </message>
    <message>
        <source>내부 오류가 발생했습니다</source>
        <translation>An internal error occurred</translation>
    </message>
</context>
<context>
    <name>TAccessorysForm</name>
    <message>
        <source>☞ 크기 </source>
        <translation>☞ Size </translation>
    </message>
    <message>
        <source>사진의 짧은 변에 대한 워터마크의 크기</source>
        <translation>The watermark's size as a share of the photo's shorter side</translation>
    </message>
</context>
<context>
    <name>TInputFrameForm</name>
    <message>
        <source>사진 크기에 맞추기</source>
        <translation>Fit to the photo's size</translation>
    </message>
    <message>
        <source>액자의 두께를 사진의 크기에 맞춰 어떤 사진에서도 같은 모양이 되게 합니다.</source>
        <translation>Scales the frame's thickness to the photo, so the frame looks the same on any photo.</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>모자이크<byte value="xd"/>
사진에 모자이크(Mosaic) 필터를 적용 합니다.</source>
        <translation>Mosaic<byte value="xd"/>
Applies the mosaic filter to the photo.</translation>
    </message>
    <message>
        <source>날카롭게<byte value="xd"/>
사진을 날카롭게 하는 필터를 적용 합니다. 계속 누르면 더욱 날카롭게 됩니다.</source>
        <translation>Sharpen<byte value="xd"/>
Applies a sharpening filter to the photo. Click again to sharpen further.</translation>
    </message>
    <message>
        <source>흐리게<byte value="xd"/>
사진을 부드럽게 하는 필터를 적용 합니다. 계속 누르면 더욱 부드럽게 됩니다.</source>
        <translation>Soften<byte value="xd"/>
Applies a softening filter to the photo. Click again to soften further.</translation>
    </message>
    <message>
        <source>웨이브 효과 (Wave)<byte value="xd"/>
이미지에 웨이브 효과를 적용 합니다.</source>
        <translation>Wave<byte value="xd"/>
Applies a wave effect to the picture.</translation>
    </message>
    <message>
        <source>모자이크 (Mosaic)<byte value="xd"/>
이미지에 모자이크효과를 적용합니다. 모자이크의 강도를 조절합니다.</source>
        <translation>Mosaic<byte value="xd"/>
Applies a mosaic effect to the picture, with an adjustable block size.</translation>
    </message>
    <message>
        <source>자르기<byte value="xd"/>
마우스 왼쪽 버튼으로 사각형을 만들어 &quot;더블클릭&quot; 하시면 원하는 크기로 잘라 집니다.</source>
        <translation>Crop<byte value="xd"/>
Drag a rectangle with the left mouse button, then double-click it to crop the picture to it.</translation>
    </message>
    <message>
        <source>일괄적용 (한꺼번에 바꾸기)<byte value="xd"/>
이미지의 폭과 높이, 용량, 확장자, 파일이름을 한꺼번에 수정 합니다.</source>
        <translation>Batch (change all at once)<byte value="xd"/>
Changes the width and height, file size, type or name of all pictures of a folder at once.</translation>
    </message>
    <message>
        <source>사진인화<byte value="xd"/>
키보앨범에서 사진을 인화 합니다. (사진의 품질을 높게 수정/인화 하여 빠르게 배송합니다.)</source>
        <translation>Photo Prints<byte value="xd"/>
Orders prints of your photo from Kivo Album (printed at high quality and shipped fast).</translation>
    </message>
    <message>
        <source>핸드폰 전송<byte value="xd"/>
편집된 사진을 핸드폰으로 전송 할 수 있도록 합니다.</source>
        <translation>Send to Phone<byte value="xd"/>
Sends the edited photo to your mobile phone.</translation>
    </message>
    <message>
        <source>고급회전 (Rotate)<byte value="xd"/>
이미지를 원하는 각도로 회전 합니다.</source>
        <translation>Rotate<byte value="xd"/>
Rotates the picture by any angle.</translation>
    </message>
    <message>
        <source>샤픈효과 (Sharpen)<byte value="xd"/>
이미지를 선명하게 하는 샤픈 효과를 적용 합니다.</source>
        <translation>Sharpen<byte value="xd"/>
Applies a sharpen effect that makes the picture crisper.</translation>
    </message>
    <message>
        <source>스프레이 (Spray)<byte value="xd"/>
이미지에 스프레이를 뿌린 듯한 효과를 적용 합니다.</source>
        <translation>Spray<byte value="xd"/>
Makes the picture look as if it were sprayed on.</translation>
    </message>
    <message>
        <source>스플릿 블러 (SplitBlur)<byte value="xd"/>
이미지에 스플릿 블러 효과를 적용 합니다.</source>
        <translation>Split Blur<byte value="xd"/>
Applies a split blur effect to the picture.</translation>
    </message>
    <message>
        <source>수평효과 (HorzShift)<byte value="xd"/>
이미지를 수평 방향으로 밀어내는 효과를 적용 합니다.</source>
        <translation>Horizontal Shift<byte value="xd"/>
Shifts the rows of the picture sideways.</translation>
    </message>
    <message>
        <source>수직효과 (VertShift)<byte value="xd"/>
이미지를 수직 방향으로 밀어내는 효과를 적용 합니다.</source>
        <translation>Vertical Shift<byte value="xd"/>
Shifts the columns of the picture up and down.</translation>
    </message>
    <message>
        <source>가우시안 블러 (GaussianBlur)<byte value="xd"/>
이미지에 가우시안 블러 효과를 적용 합니다.</source>
        <translation>Gaussian Blur<byte value="xd"/>
Applies a Gaussian blur to the picture.</translation>
    </message>
    <message>
        <source>단색 노이즈 추가 (MonoNoise)<byte value="xd"/>
이미지에 단색 노이즈를 추가 합니다.</source>
        <translation>Mono Noise<byte value="xd"/>
Adds monochrome noise to the picture.</translation>
    </message>
    <message>
        <source>컬러 노이즈 추가 (ColorNoise)<byte value="xd"/>
이미지에 컬러 노이즈를 추가 합니다.</source>
        <translation>Colour Noise<byte value="xd"/>
Adds colour noise to the picture.</translation>
    </message>
    <message>
        <source>볼록 효과 (FishEye)<byte value="xd"/>
이미지에 볼록 렌즈(FishEye) 효과를 적용 합니다.</source>
        <translation>Fisheye<byte value="xd"/>
Applies a convex (fisheye) lens effect to the picture.</translation>
    </message>
    <message>
        <source>트위스트 (Twist)<byte value="xd"/>
이미지에 트위스트(Twist) 효과를 적용 합니다.</source>
        <translation>Twist<byte value="xd"/>
Applies a twist effect to the picture.</translation>
    </message>
    <message>
        <source>파일(F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>새작업</source>
        <translation>New</translation>
    </message>
    <message>
        <source>열기     (Ctrl+O)</source>
        <translation>Open     (Ctrl+O)</translation>
    </message>
    <message>
        <source>저장     (Ctrl+S)</source>
        <translation>Save     (Ctrl+S)</translation>
    </message>
    <message>
        <source>종료</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>편집(E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>복사</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>붙여넣기</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>보기(V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>사진 (EXIF) 정보 보기</source>
        <translation>Photo Information (EXIF)</translation>
    </message>
    <message>
        <source>메뉴 스타일</source>
        <translation>Menu Style</translation>
    </message>
    <message>
        <source>주 도구모음</source>
        <translation>Main Toolbar</translation>
    </message>
    <message>
        <source>주 도구모음<byte value="xd"/>
주 도구 모음을 보이거나 감추거나 합니다.</source>
        <translation>Main Toolbar<byte value="xd"/>
Shows or hides the main toolbar.</translation>
    </message>
    <message>
        <source>서브메뉴</source>
        <translation>Side Panel</translation>
    </message>
    <message>
        <source>서브메뉴 <byte value="xd"/>
서브메뉴를 보이게 하거나 안보이게 합니다.</source>
        <translation>Side Panel<byte value="xd"/>
Shows or hides the side panel.</translation>
    </message>
    <message>
        <source>썸네일(Thumbnail) 창</source>
        <translation>Thumbnails</translation>
    </message>
    <message>
        <source>썸네일 창<byte value="xd"/>
썸네일 창을 보이거나 감추거나 합니다.</source>
        <translation>Thumbnails<byte value="xd"/>
Shows or hides the thumbnail pane.</translation>
    </message>
    <message>
        <source>힌트(도움말)</source>
        <translation>Hints (Help)</translation>
    </message>
    <message>
        <source>힌트(도움말) 창<byte value="xd"/>
힌트 창을 보이게 하거나 안보이게 합니다.</source>
        <translation>Hints (Help)<byte value="xd"/>
Shows or hides the hint pane.</translation>
    </message>
    <message>
        <source>확대</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>확대<byte value="xd"/>
사진의 크기 확대</source>
        <translation>Zoom In<byte value="xd"/>
Enlarges the view of the photo.</translation>
    </message>
    <message>
        <source>축소</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>축소<byte value="xd"/>
사진의 크기 축소</source>
        <translation>Zoom Out<byte value="xd"/>
Reduces the view of the photo.</translation>
    </message>
    <message>
        <source>원본 크기</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <source>이미지(I)</source>
        <translation>&amp;Image</translation>
    </message>
    <message>
        <source>자르기</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>이미지 크기변경</source>
        <translation>Resize Image</translation>
    </message>
    <message>
        <source>이미지 회전</source>
        <translation>Rotate Image</translation>
    </message>
    <message>
        <source>오른쪽으로 90&apos;</source>
        <translation>Right 90°</translation>
    </message>
    <message>
        <source>왼쪽으로 90&apos;</source>
        <translation>Left 90°</translation>
    </message>
    <message>
        <source>뒤집기</source>
        <translation>Flip</translation>
    </message>
    <message>
        <source>상하 뒤집기</source>
        <translation>Flip Vertical</translation>
    </message>
    <message>
        <source>좌우 뒤집기</source>
        <translation>Flip Horizontal</translation>
    </message>
    <message>
        <source>뒤집기<byte value="xd"/>
사진을 뒤집습니다.</source>
        <translation>Flip<byte value="xd"/>
Flips the photo.</translation>
    </message>
    <message>
        <source>바탕화면 만들기</source>
        <translation>Set as Wallpaper</translation>
    </message>
    <message>
        <source>가운데</source>
        <translation>Centred</translation>
    </message>
    <message>
        <source>바둑판</source>
        <translation>Tiled</translation>
    </message>
    <message>
        <source>늘이기</source>
        <translation>Stretched</translation>
    </message>
    <message>
        <source>지우기</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>바탕화면<byte value="xd"/>
바탕화면을 곧바로 만듭니다. (가운데, 바둑판, 늘이기, 바탕화면 지우기) </source>
        <translation>Wallpaper<byte value="xd"/>
Sets the photo as the desktop wallpaper at once (centred, tiled, stretched, or clears the wallpaper). </translation>
    </message>
    <message>
        <source>캡처하기</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>오브젝트 캡처</source>
        <translation>Object Capture</translation>
    </message>
    <message>
        <source>오브젝트 캡처하기<byte value="xd"/>
마우스로 선택한 오브젝트를 캡처 합니다.</source>
        <translation>Capture an Object<byte value="xd"/>
Captures the window or control you click on.</translation>
    </message>
    <message>
        <source>사각 드래그 캡처</source>
        <translation>Rectangle Capture</translation>
    </message>
    <message>
        <source>사각 드래그 캡처하기<byte value="xd"/>
마우스로 캡처할 영역을 드래그 하여 캡처 합니다.</source>
        <translation>Capture a Rectangle<byte value="xd"/>
Captures the area you drag with the mouse.</translation>
    </message>
    <message>
        <source>바탕화면</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>바탕화면 캡처하기<byte value="xd"/>
바탕화면(키보이미지 에디터의 뒷 배경)을 캡처 합니다.</source>
        <translation>Capture the Desktop<byte value="xd"/>
Captures the desktop (the screen behind Kivo Image Editor).</translation>
    </message>
    <message>
        <source>캡처하기<byte value="xd"/>
오브젝트, 드래그, 바탕화면을 캡처 합니다.</source>
        <translation>Capture<byte value="xd"/>
Captures an object, a dragged area or the desktop.</translation>
    </message>
    <message>
        <source>컬러(C)</source>
        <translation>&amp;Colour</translation>
    </message>
    <message>
        <source>흑백 (1Bit)</source>
        <translation>Black &amp; White (1-bit)</translation>
    </message>
    <message>
        <source>16 그레이 (4Bit)</source>
        <translation>16 Greys (4-bit)</translation>
    </message>
    <message>
        <source>256 그레이 (8Bit)</source>
        <translation>256 Greys (8-bit)</translation>
    </message>
    <message>
        <source>16 컬러 (4Bit)</source>
        <translation>16 Colours (4-bit)</translation>
    </message>
    <message>
        <source>256 컬러 (8Bit)</source>
        <translation>256 Colours (8-bit)</translation>
    </message>
    <message>
        <source>하이 컬러 (16Bit)</source>
        <translation>High Colour (16-bit)</translation>
    </message>
    <message>
        <source>트루 컬러 (24Bit)</source>
        <translation>True Colour (24-bit)</translation>
    </message>
    <message>
        <source>조정(B)</source>
        <translation>Ad&amp;just</translation>
    </message>
    <message>
        <source>사이즈 줄이기 (Compress)</source>
        <translation>Compress</translation>
    </message>
    <message>
        <source>빨강(R)/초록(G)/파랑(B)</source>
        <translation>Red/Green/Blue</translation>
    </message>
    <message>
        <source>명도/대조/감마</source>
        <translation>Brightness/Contrast/Gamma</translation>
    </message>
    <message>
        <source>색조/채도</source>
        <translation>Hue/Saturation</translation>
    </message>
    <message>
        <source>필터(T)</source>
        <translation>Fil&amp;ter</translation>
    </message>
    <message>
        <source>원본 이미지로...</source>
        <translation>Back to Original...</translation>
    </message>
    <message>
        <source>모자이크 (Mosaic)</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>수묵화 (India ink) </source>
        <translation>India Ink </translation>
    </message>
    <message>
        <source>유화 (Oilify)</source>
        <translation>Oil Paint</translation>
    </message>
    <message>
        <source>음각 (Emboss)</source>
        <translation>Emboss</translation>
    </message>
    <message>
        <source>포스터 (Posterize)</source>
        <translation>Posterize</translation>
    </message>
    <message>
        <source>빛노출 (Solarize)</source>
        <translation>Solarize</translation>
    </message>
    <message>
        <source>잡음 (Noise)</source>
        <translation>Noise</translation>
    </message>
    <message>
        <source>반전 (Invert)</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>흑색톤 (Black)</source>
        <translation>Black Tone</translation>
    </message>
    <message>
        <source>날카롭게 (sharp)</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>흐리게 (muddy)</source>
        <translation>Soften</translation>
    </message>
    <message>
        <source>색연필 윤곽 효과 (colored pencil)</source>
        <translation>Coloured Pencil</translation>
    </message>
    <message>
        <source>노이즈 제거</source>
        <translation>Remove Noise</translation>
    </message>
    <message>
        <source>가장자리 효과  (the edge)</source>
        <translation>Edges</translation>
    </message>
    <message>
        <source>비내리는 효과 (Rain)</source>
        <translation>Rain</translation>
    </message>
    <message>
        <source>세피아 (Sepia)</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>블루색상 (Blue Tone)</source>
        <translation>Blue Tone</translation>
    </message>
    <message>
        <source>바람 (Wind)</source>
        <translation>Wind</translation>
    </message>
    <message>
        <source>바람 (대각선 방향 Wind)</source>
        <translation>Wind (Diagonal)</translation>
    </message>
    <message>
        <source>선 테두리 만들기 (Line Frame)</source>
        <translation>Line Frame</translation>
    </message>
    <message>
        <source>타일 이미지 만들기 (Tile)</source>
        <translation>Tiles</translation>
    </message>
    <message>
        <source>이미지 비틀기</source>
        <translation>Shear Image</translation>
    </message>
    <message>
        <source>고급 필터들</source>
        <translation>More Filters</translation>
    </message>
    <message>
        <source>웨이브 효과 (Wave)</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>고급회전 (Rotate)</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>샤픈효과 (Sharpen)</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>스프레이 (Spray)</source>
        <translation>Spray</translation>
    </message>
    <message>
        <source>스플릿 블러 (SplitBlur)</source>
        <translation>Split Blur</translation>
    </message>
    <message>
        <source>수평효과 (HorzShift)</source>
        <translation>Horizontal Shift</translation>
    </message>
    <message>
        <source>수직효과 (VertShift)</source>
        <translation>Vertical Shift</translation>
    </message>
    <message>
        <source>가우시안 블러 (GaussianBlur)</source>
        <translation>Gaussian Blur</translation>
    </message>
    <message>
        <source>단색 노이즈 추가 (MonoNoise)</source>
        <translation>Mono Noise</translation>
    </message>
    <message>
        <source>컬러 노이즈 추가 (ColorNoise)</source>
        <translation>Colour Noise</translation>
    </message>
    <message>
        <source>볼록 효과 (FishEye)</source>
        <translation>Fisheye</translation>
    </message>
    <message>
        <source>트위스트 (Twist)</source>
        <translation>Twist</translation>
    </message>
    <message>
        <source>고급기능(S)</source>
        <translation>Effect&amp;s</translation>
    </message>
    <message>
        <source>레이어 삽입</source>
        <translation>Layers</translation>
    </message>
    <message>
        <source>이미지 합성</source>
        <translation>Photo Mix</translation>
    </message>
    <message>
        <source>보더(테두리) 삽입</source>
        <translation>Add Border</translation>
    </message>
    <message>
        <source>PC 카메라</source>
        <translation>PC Camera</translation>
    </message>
    <message>
        <source>뽀샤시</source>
        <translation>Soft Glow</translation>
    </message>
    <message>
        <source>비트맵</source>
        <translation>Pixel Blend</translation>
    </message>
    <message>
        <source>사진 액자 삽입</source>
        <translation>Add Frame</translation>
    </message>
    <message>
        <source>적목제거</source>
        <translation>Red-Eye Removal</translation>
    </message>
    <message>
        <source>워터마크</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>글씨쓰기</source>
        <translation>Add Text</translation>
    </message>
    <message>
        <source>코믹 캐릭터 만들기</source>
        <translation>Comic Character</translation>
    </message>
    <message>
        <source>일괄적용</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>크기변경 (Width * Height)</source>
        <translation>Resize (Width × Height)</translation>
    </message>
    <message>
        <source>사이즈/확장자 변경 (Compress)</source>
        <translation>Compress / Convert</translation>
    </message>
    <message>
        <source>파일이름변경 (ReName)</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>사진인화</source>
        <translation>Photo Prints</translation>
    </message>
    <message>
        <source>핸드폰 전송</source>
        <translation>Send to Phone</translation>
    </message>
    <message>
        <source>결과활용(R)</source>
        <translation>Sha&amp;re</translation>
    </message>
    <message>
        <source>압축하기</source>
        <translation>Zip</translation>
    </message>
    <message>
        <source>웹 올리기</source>
        <translation>Web Upload</translation>
    </message>
    <message>
        <source>이메일 전송</source>
        <translation>Send by E-mail</translation>
    </message>
    <message>
        <source>인쇄하기</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>대하여(A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>키보앨범 홈페이지</source>
        <translation>Kivo Album Home Page</translation>
    </message>
    <message>
        <source>업데이트</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>최신버전 다운받기</source>
        <translation>Download the Latest Version</translation>
    </message>
    <message>
        <source>제휴문의</source>
        <translation>Partnership Enquiries</translation>
    </message>
    <message>
        <source>도움말 (F1)</source>
        <translation>Help (F1)</translation>
    </message>
    <message>
        <source>열  기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>저  장</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>복  사</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>원본이미지</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>원본으로<byte value="xd"/>
작업 내용을 무시하고 원본 사진으로 되돌립니다.</source>
        <translation>Revert to Original<byte value="xd"/>
Discards your edits and goes back to the original photo.</translation>
    </message>
    <message>
        <source>확  대</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>확대<byte value="xd"/>
마우스 왼쪽버튼을 누를 때마다 사진 크기가 확대 됩니다.</source>
        <translation>Zoom In<byte value="xd"/>
Each click of the left mouse button enlarges the view.</translation>
    </message>
    <message>
        <source>원  본</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>축  소</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>축소<byte value="xd"/>
마우스 왼쪽버튼을 누를 때마다 사진 크기가 축소 됩니다.</source>
        <translation>Zoom Out<byte value="xd"/>
Each click of the left mouse button reduces the view.</translation>
    </message>
    <message>
        <source>크기변경</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>회  전</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>상하</source>
        <translation>Flip V</translation>
    </message>
    <message>
        <source>좌우 </source>
        <translation>Flip H</translation>
    </message>
    <message>
        <source>명도</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>채도</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>뽀   샤   시</source>
        <translation>Soft Glow</translation>
    </message>
    <message>
        <source>적 목 제 거</source>
        <translation>Red Eye</translation>
    </message>
    <message>
        <source>이미지합성</source>
        <translation>Photo Mix</translation>
    </message>
    <message>
        <source>레이어삽입</source>
        <translation>Layers</translation>
    </message>
    <message>
        <source>글 자 쓰 기</source>
        <translation>Add Text</translation>
    </message>
    <message>
        <source>워 터 마 크</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>일괄바꾸기</source>
        <translation>Batch</translation>
    </message>
    <message>
        <source>코믹캐릭터</source>
        <translation>Comic</translation>
    </message>
    <message>
        <source>액 자 삽 입</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>보 더 삽 입</source>
        <translation>Border</translation>
    </message>
    <message>
        <source>편   지   지</source>
        <translation>Letter Paper</translation>
    </message>
    <message>
        <source>스티커제작</source>
        <translation>Stickers</translation>
    </message>
    <message>
        <source>명함만들기</source>
        <translation>Business Card</translation>
    </message>
    <message>
        <source>달력만들기</source>
        <translation>Calendar</translation>
    </message>
    <message>
        <source>사 진 인 화</source>
        <translation>Photo Prints</translation>
    </message>
    <message>
        <source>압 축 하 기</source>
        <translation>Zip</translation>
    </message>
    <message>
        <source>핸드폰전송</source>
        <translation>To Phone</translation>
    </message>
    <message>
        <source>웹 올 리 기</source>
        <translation>Web Upload</translation>
    </message>
    <message>
        <source>이메일전송</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>인 쇄 하 기</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>원           본</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>모 자   이 크</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>수    묵    화</source>
        <translation>India Ink</translation>
    </message>
    <message>
        <source>유           화</source>
        <translation>Oil Paint</translation>
    </message>
    <message>
        <source>음           각</source>
        <translation>Emboss</translation>
    </message>
    <message>
        <source>포    스    터</source>
        <translation>Posterize</translation>
    </message>
    <message>
        <source>빛    노    출</source>
        <translation>Solarize</translation>
    </message>
    <message>
        <source>잡           음</source>
        <translation>Noise</translation>
    </message>
    <message>
        <source>흑           백</source>
        <translation>Black Tone</translation>
    </message>
    <message>
        <source>반           전</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>날 카   롭 게</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>흐    리    게</source>
        <translation>Soften</translation>
    </message>
    <message>
        <source>색연필 윤 곽</source>
        <translation>Colour Pencil</translation>
    </message>
    <message>
        <source>가장자리효과</source>
        <translation>Edges</translation>
    </message>
    <message>
        <source>비내리는효과</source>
        <translation>Rain</translation>
    </message>
    <message>
        <source>세    피    아</source>
        <translation>Sepia</translation>
    </message>
    <message>
        <source>블    루    톤</source>
        <translation>Blue Tone</translation>
    </message>
    <message>
        <source>바 람 (Wind)</source>
        <translation>Wind</translation>
    </message>
    <message>
        <source>바람(대각선)</source>
        <translation>Wind (Diag.)</translation>
    </message>
    <message>
        <source>선   테 두 리</source>
        <translation>Line Frame</translation>
    </message>
    <message>
        <source>타 일 이미지</source>
        <translation>Tiles</translation>
    </message>
    <message>
        <source>이미지비틀기</source>
        <translation>Shear</translation>
    </message>
    <message>
        <source>웨    이    브</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>고 급   회 전</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>샤 픈   효 과</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>고급모자이크</source>
        <translation>Mosaic+</translation>
    </message>
    <message>
        <source>스 프   레 이</source>
        <translation>Spray</translation>
    </message>
    <message>
        <source>스플릿  블러</source>
        <translation>Split Blur</translation>
    </message>
    <message>
        <source>수 평   효 과</source>
        <translation>Horiz. Shift</translation>
    </message>
    <message>
        <source>수 직   효 과</source>
        <translation>Vert. Shift</translation>
    </message>
    <message>
        <source>가우시안블러</source>
        <translation>Gaussian Blur</translation>
    </message>
    <message>
        <source>단색  노이즈</source>
        <translation>Mono Noise</translation>
    </message>
    <message>
        <source>컬러  노이즈</source>
        <translation>Colour Noise</translation>
    </message>
    <message>
        <source>볼 록   효 과</source>
        <translation>Fisheye</translation>
    </message>
    <message>
        <source>트 위   스 트</source>
        <translation>Twist</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>저장 </source>
        <translation>Save</translation>
    </message>
    <message>
        <source>실제크기</source>
        <translation>Actual Size</translation>
    </message>
    <message>
        <source>확대 (+)</source>
        <translation>Zoom In (+)</translation>
    </message>
    <message>
        <source>축소 (-)</source>
        <translation>Zoom Out (-)</translation>
    </message>
    <message>
        <source>사진인화  </source>
        <translation>Photo Prints  </translation>
    </message>
    <message>
        <source>핸드폰전송  </source>
        <translation>Send to Phone  </translation>
    </message>
    <message>
        <source>P2P 최강</source>
        <translation>Best P2P</translation>
    </message>
    <message>
        <source>새 이미지<byte value="xd"/>
새로운 작업을 할 수 있도록 모든 작업을 초기화 합니다.</source>
        <translation>New<byte value="xd"/>
Clears all work so you can start afresh.</translation>
    </message>
    <message>
        <source>열기<byte value="xd"/>
내 사진 폴더를 열어 새로운 사진을 불러 옵니다.</source>
        <translation>Open<byte value="xd"/>
Opens a photo from your pictures folder.</translation>
    </message>
    <message>
        <source>저장<byte value="xd"/>
편집된 사진을 저장 합니다.</source>
        <translation>Save<byte value="xd"/>
Saves the edited photo.</translation>
    </message>
    <message>
        <source>취소<byte value="xd"/>
작업한 사진을 작업하기 직전 단계로 되돌립니다.</source>
        <translation>Undo<byte value="xd"/>
Takes the photo back to the step before your last edit.</translation>
    </message>
    <message>
        <source>복사<byte value="xd"/>
사진을 복사하여 작업화면에 올립니다.</source>
        <translation>Copy<byte value="xd"/>
Copies the photo to the clipboard.</translation>
    </message>
    <message>
        <source>붙여넣기<byte value="xd"/>
복사한 사진 또는 클립보드의 데이터를 작업화면에 붙입니다. (MS Word나 Excel, HWP 등에서의 이미지 또는 도표 등도 붙여넣기 가능)</source>
        <translation>Paste<byte value="xd"/>
Pastes a copied photo or the clipboard contents into the work area (pictures and charts from word processors and spreadsheets too).</translation>
    </message>
    <message>
        <source>확대<byte value="xd"/>
사진의 크기를 증가 시킵니다.</source>
        <translation>Zoom In<byte value="xd"/>
Enlarges the view of the photo.</translation>
    </message>
    <message>
        <source>축소<byte value="xd"/>
사진의 크기를 축소 합니다.</source>
        <translation>Zoom Out<byte value="xd"/>
Reduces the view of the photo.</translation>
    </message>
    <message>
        <source>원본크기<byte value="xd"/>
사진을 원본 크기로 되돌립니다.</source>
        <translation>Actual Size<byte value="xd"/>
Shows the photo at its actual size.</translation>
    </message>
    <message>
        <source>크기변경<byte value="xd"/>
사진크기를 원하는대로 변경 합니다. </source>
        <translation>Resize<byte value="xd"/>
Changes the size of the photo as you wish. </translation>
    </message>
    <message>
        <source>회전<byte value="xd"/>
사진을 회전 시킵니다.</source>
        <translation>Rotate<byte value="xd"/>
Rotates the photo.</translation>
    </message>
    <message>
        <source>회전<byte value="xd"/>
사진을 오른쪽으로 90&apos; 회전 시킵니다.</source>
        <translation>Rotate<byte value="xd"/>
Rotates the photo 90° clockwise.</translation>
    </message>
    <message>
        <source>회전<byte value="xd"/>
사진을 왼쪽으로 90&apos; 회전 시킵니다.</source>
        <translation>Rotate<byte value="xd"/>
Rotates the photo 90° counter-clockwise.</translation>
    </message>
    <message>
        <source>회전<byte value="xd"/>
사진을 180&apos; 회전 시킵니다.</source>
        <translation>Rotate<byte value="xd"/>
Rotates the photo by 180°.</translation>
    </message>
    <message>
        <source>좌우<byte value="xd"/>
물체 모양을 좌우로 변경 합니다.</source>
        <translation>Flip Horizontal<byte value="xd"/>
Mirrors the photo left to right.</translation>
    </message>
    <message>
        <source>상하<byte value="xd"/>
사진을 상하로 뒤집습니다.</source>
        <translation>Flip Vertical<byte value="xd"/>
Turns the photo upside down.</translation>
    </message>
    <message>
        <source>이미지 비틀기<byte value="xd"/>
이미지를 수평, 수직 방향으로 비틉니다.</source>
        <translation>Shear<byte value="xd"/>
Skews the picture horizontally or vertically.</translation>
    </message>
    <message>
        <source>사이즈 줄이기 (Compress)<byte value="xd"/>
이미지 또는 디카 사진의 사이즈(Size)를 최대 10배까지 줄입니다.</source>
        <translation>Compress<byte value="xd"/>
Makes the file of a picture or camera photo up to ten times smaller.</translation>
    </message>
    <message>
        <source>B / W 컬러<byte value="xd"/>
사진의 컬러를 블랙 / 화이트로 바꿉니다. </source>
        <translation>Black &amp; White<byte value="xd"/>
Converts the photo to black and white. </translation>
    </message>
    <message>
        <source>HalfTone <byte value="xd"/>
사진의 컬러를 HalfTone으로 바꿉니다.</source>
        <translation>Halftone <byte value="xd"/>
Converts the photo to halftone.</translation>
    </message>
    <message>
        <source>4 비트 그레이<byte value="xd"/>
사진의 컬러를 4 비트 그레이로 바꿉니다.</source>
        <translation>4-bit Grey<byte value="xd"/>
Converts the photo to 16 shades of grey.</translation>
    </message>
    <message>
        <source>8 비트 그레이<byte value="xd"/>
사진의 컬러를 8 비트 그레이로 바꿉니다.</source>
        <translation>8-bit Grey<byte value="xd"/>
Converts the photo to 256 shades of grey.</translation>
    </message>
    <message>
        <source>4 비트 컬러<byte value="xd"/>
사진의 컬러를 4 비트로 바꿉니다.</source>
        <translation>4-bit Colour<byte value="xd"/>
Converts the photo to 16 colours.</translation>
    </message>
    <message>
        <source>8 비트 컬러<byte value="xd"/>
사진의 컬러를 8 비트로 바꿉니다.</source>
        <translation>8-bit Colour<byte value="xd"/>
Converts the photo to 256 colours.</translation>
    </message>
    <message>
        <source>하이 컬러<byte value="xd"/>
사진의 컬러를 16 비트로 바꿉니다.</source>
        <translation>High Colour<byte value="xd"/>
Converts the photo to 16-bit colour.</translation>
    </message>
    <message>
        <source>하이 컬러<byte value="xd"/>
사진의 컬러를 24 비트로 바꿉니다.</source>
        <translation>True Colour<byte value="xd"/>
Converts the photo to 24-bit colour.</translation>
    </message>
    <message>
        <source>뽀샤시<byte value="xd"/>
얼굴을 뽀얗게 해주는 뽀샤시 효과를 적용 합니다.</source>
        <translation>Soft Glow<byte value="xd"/>
Applies a soft glow that gives faces a fair, luminous look.</translation>
    </message>
    <message>
        <source>비트맵 합성<byte value="xd"/>
동일한 사진의 비트맵을 합성합니다.</source>
        <translation>Pixel Blend<byte value="xd"/>
Blends the photo with a shifted copy of itself.</translation>
    </message>
    <message>
        <source>비내리는 효과<byte value="xd"/>
사진에 비내리는 효과를 입힙니다.</source>
        <translation>Rain<byte value="xd"/>
Adds falling rain to the photo.</translation>
    </message>
    <message>
        <source>코믹 캐릭터 만들기<byte value="xd"/>
인물 사진에서 얼굴이나 몸 등 원하는 곳을 마우스로 클릭하면 코믹한 캐릭터를 만들어 줍니다.</source>
        <translation>Comic Character<byte value="xd"/>
Click on a face or body in a portrait to turn it into a comic character.</translation>
    </message>
    <message>
        <source>적목제거<byte value="xd"/>
사진에 드래그 만으로 적목을 제거 합니다.</source>
        <translation>Red-Eye Removal<byte value="xd"/>
Removes red eyes from the photo with a simple drag.</translation>
    </message>
    <message>
        <source>액자<byte value="xd"/>
사진에 여러 가지 모양의 액자를 입힙니다.</source>
        <translation>Frame<byte value="xd"/>
Puts the photo in a frame of your choice.</translation>
    </message>
    <message>
        <source>레이어<byte value="xd"/>
여러개의 사진을 겹치게 하여 멋진 합성화면을 만듭니다.</source>
        <translation>Layers<byte value="xd"/>
Lays several photos over each other to make a composite.</translation>
    </message>
    <message>
        <source>사진 합성<byte value="xd"/>
원본 사진에 다양한 효과를 주어 새로운 합성사진을 만듭니다.</source>
        <translation>Photo Mix<byte value="xd"/>
Blends the photo with effects into a new composite.</translation>
    </message>
    <message>
        <source>워터마크<byte value="xd"/>
사진에 워터마크를  삽입 합니다.</source>
        <translation>Watermark<byte value="xd"/>
Adds a watermark to the photo.</translation>
    </message>
    <message>
        <source>텍스트 삽입<byte value="xd"/>
사진에 텍스트를 입력 합니다. (Exif 정보가 존재 하면 디폴트 텍스트는 Exif 정보, 없으면 날짜 정보)</source>
        <translation>Add Text<byte value="xd"/>
Writes text on the photo (by default its EXIF information, or the date when it has none).</translation>
    </message>
    <message>
        <source>테두리 삽입<byte value="xd"/>
이미지에 고급스런 테두리를 삽입 합니다.</source>
        <translation>Add Border<byte value="xd"/>
Adds an elegant border to the picture.</translation>
    </message>
    <message>
        <source>PC 카메라<byte value="xd"/>
작업 컴퓨터에 연결되어 있는 PC카메라를 이용해서 사진을 찍습니다.</source>
        <translation>PC Camera<byte value="xd"/>
Takes a photo with the camera connected to this computer.</translation>
    </message>
    <message>
        <source>압축하기<byte value="xd"/>
폴더 압축하기와 파일을 추가하여 압축하기를 지원 합니다.</source>
        <translation>Zip<byte value="xd"/>
Zips a whole folder, or files you add, into an archive.</translation>
    </message>
    <message>
        <source>웹 올리기<byte value="xd"/>
FTP 정보를 입력 하시면, 화일을 업로드 하실 수 있습니다.</source>
        <translation>Web Upload<byte value="xd"/>
Enter your FTP details to upload files.</translation>
    </message>
    <message>
        <source>이메일 전송<byte value="xd"/>
사진을 자동 첨부하여 메일로 보낼 수 있도록 합니다.</source>
        <translation>Send by E-mail<byte value="xd"/>
Attaches the photo to a new e-mail message.</translation>
    </message>
    <message>
        <source>인쇄하기<byte value="xd"/>
간단하게 인쇄를 하도록 합니다.</source>
        <translation>Print<byte value="xd"/>
Prints the photo simply.</translation>
    </message>
    <message>
        <source>키보 이미지 에디터 ver 1.07 (개인 공개용 - Freeware)</source>
        <translation>Kivo Image Editor ver 1.07 (Personal Edition - Freeware)</translation>
    </message>
    <message>
        <source>내 사진 폴더 (My Folder)                </source>
        <translation>My Folders                </translation>
    </message>
    <message>
        <source>사진 올리기</source>
        <translation>Open Photo</translation>
    </message>
    <message>
        <source>사진 올리기<byte value="xd"/>
작업 화면으로 선택된 사진을 올립니다.</source>
        <translation>Open Photo<byte value="xd"/>
Opens the selected photo in the work area.</translation>
    </message>
    <message>
        <source>P2P 최강<byte value="xd"/>
키보 P2P 서비스를 소개 합니다.</source>
        <translation>Best P2P<byte value="xd"/>
Introduces the Kivo P2P service.</translation>
    </message>
    <message>
        <source>키보 앨범<byte value="xd"/>
키보 앨범 사진 서비스를 소개 합니다.</source>
        <translation>Kivo Album<byte value="xd"/>
Introduces the Kivo Album photo service.</translation>
    </message>
    <message>
        <source>키보 이미지 에디터
사진을 열거나 붙여 넣어
편집을 시작하세요.</source>
        <translation>Kivo Image Editor
Open or paste a photo
to start editing.</translation>
    </message>
    <message>
        <source>키보 앨범</source>
        <translation>Kivo Album</translation>
    </message>
    <message>
        <source>힌트(도움말) 창<byte value="xd"/>
힌트 창을 닫습니다. 나중에 보이게 하고 싶으시면 보기 메뉴를 참조 하세요.</source>
        <translation>Hints (Help)<byte value="xd"/>
Closes the hint pane. To show it again, use the View menu.</translation>
    </message>
    <message>
        <source>키보앨범 (KivoAlbum)
개인 사용자 무료 프로그램</source>
        <translation>Kivo Album
Free for personal use</translation>
    </message>
    <message>
        <source>이미지 정보</source>
        <translation>Image info</translation>
    </message>
    <message>
        <source>주 도구 모음</source>
        <translation>Main Toolbar</translation>
    </message>
    <message>
        <source>고급 기능</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>꾸미기</source>
        <translation>Decorate</translation>
    </message>
    <message>
        <source>결과 활용</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>필터 효과</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>고급기능</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>필터효과</source>
        <translation>Filters</translation>
    </message>
    <message>
        <source>각 기능 버튼에 마우스를 올려 놓으면 도움말이 나타납니다.   </source>
        <translation>Point at any button to see what it does.   </translation>
    </message>
</context>
</TS>
