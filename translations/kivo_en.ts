<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ko_KR">
<context>
    <name>BatchReason</name>
    <message>
        <source>권한이 없습니다</source>
        <translation>permission denied</translation>
    </message>
    <message>
        <source>저장 공간이 부족합니다</source>
        <translation>not enough storage space</translation>
    </message>
    <message>
        <source>읽기 전용 파일 시스템입니다</source>
        <translation>read-only file system</translation>
    </message>
    <message>
        <source>폴더가 없습니다</source>
        <translation>The folder does not exist</translation>
    </message>
    <message>
        <source>폴더가 아닌 파일이 경로에 있습니다</source>
        <translation>a file stands where a folder is expected</translation>
    </message>
    <message>
        <source>같은 이름의 파일이 이미 있습니다</source>
        <translation>A file with the same name already exists</translation>
    </message>
    <message>
        <source>이름이 너무 깁니다</source>
        <translation>the name is too long</translation>
    </message>
    <message>
        <source>입출력 오류가 났습니다</source>
        <translation>input/output error</translation>
    </message>
    <message>
        <source>파일이 없습니다</source>
        <translation>The file does not exist</translation>
    </message>
    <message>
        <source>사진을 읽을 수 없습니다 (</source>
        <translation>The picture cannot be read (</translation>
    </message>
    <message>
        <source>사진을 바꿀 수 없습니다 (</source>
        <translation>The picture cannot be converted (</translation>
    </message>
    <message>
        <source>파일을 쓸 수 없습니다 (</source>
        <translation>The file cannot be written (</translation>
    </message>
    <message>
        <source>결과 폴더가 없습니다</source>
        <translation>The result folder does not exist</translation>
    </message>
    <message>
        <source>원본 사진을 덮어쓰게 되어 건너뜁니다</source>
        <translation>Skipped: it would overwrite the original photo</translation>
    </message>
    <message>
        <source>이름을 바꿀 수 없습니다 (</source>
        <translation>The file cannot be renamed (</translation>
    </message>
    <message>
        <source>폴더의 사진이 아닙니다</source>
        <translation>Not a picture of the folder</translation>
    </message>
    <message>
        <source>결과 폴더가 정해지지 않았습니다</source>
        <translation>No result folder was chosen</translation>
    </message>
    <message>
        <source>결과 폴더를 만들 수 없습니다 (</source>
        <translation>The result folder cannot be created (</translation>
    </message>
    <message>
        <source>같은 이름의 파일이 있어 결과 폴더를 만들 수 없습니다: </source>
        <translation>The result folder cannot be created because a file has its name: </translation>
    </message>
    <message>
        <source>결과 폴더가 원본 사진이 있는 폴더와 같은 곳이어서 (링크 등) 원본을 지키려고 아무것도 바꾸지 않았습니다: </source>
        <translation>The result folder is the folder of the original photos (through a link or similar); nothing was changed, to keep the originals safe: </translation>
    </message>
    <message>
        <source>이름을 지정해 주세요.</source>
        <translation>Please enter a name.</translation>
    </message>
    <message>
        <source>파일이름으로 쓸 수 없는 이름입니다: &apos;</source>
        <translation>This name cannot be used as a file name: &apos;</translation>
    </message>
    <message>
        <source>&apos;
&apos;/&apos;, 제어 문자, &apos;.&apos;이나 &apos;..&apos;만으로 된 이름은 쓸 수 없습니다. 사진은 그대로 두었습니다.</source>
        <translation>&apos;
Names with &apos;/&apos;, control characters, or only &apos;.&apos; or &apos;..&apos; cannot be used. The photos were left as they were.</translation>
    </message>
</context>
<context>
    <name>ComposeCommands</name>
    <message>
        <source>합성할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture to blend.</translation>
    </message>
    <message>
        <source>레이어를 삽입 할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture to add layers to.</translation>
    </message>
</context>
<context>
    <name>HandOn</name>
    <message>
        <source>메일을 보내는데 실패하였습니다.</source>
        <translation>The e-mail could not be sent.</translation>
    </message>
</context>
<context>
    <name>KivoMoreFilters</name>
    <message>
        <source>필터 적용</source>
        <translation>Apply Filter</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>최소 </source>
        <translation>Min </translation>
    </message>
    <message>
        <source>최대 </source>
        <translation>Max </translation>
    </message>
    <message>
        <source>미리보기에서의 효과와 필터 적용후의 효과가 
다를수 있습니다. </source>
        <translation>The result may differ slightly 
from the preview. </translation>
    </message>
    <message>
        <source>초기값</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>적용중입니다. 잠시만 기다려 주세요... </source>
        <translation>Applying. Please wait... </translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>파일(F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>새작업</source>
        <translation>&amp;New</translation>
    </message>
    <message>
        <source>열기     (Ctrl+O)</source>
        <translation>&amp;Open     (Ctrl+O)</translation>
    </message>
    <message>
        <source>저장     (Ctrl+S)</source>
        <translation>&amp;Save     (Ctrl+S)</translation>
    </message>
    <message>
        <source>종료</source>
        <translation>E&amp;xit</translation>
    </message>
    <message>
        <source>편집(E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>다시 실행</source>
        <translation>&amp;Redo</translation>
    </message>
    <message>
        <source>복사</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>붙여넣기</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>보기(V)</source>
        <translation>&amp;View</translation>
    </message>
    <message>
        <source>사진 (EXIF) 정보 보기</source>
        <translation>&amp;Photo Information (EXIF)</translation>
    </message>
    <message>
        <source>메뉴 스타일</source>
        <translation>&amp;Menu Style</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>&amp;Default</translation>
    </message>
    <message>
        <source>XP Style</source>
        <translation>&amp;XP Style</translation>
    </message>
    <message>
        <source>Stripes</source>
        <translation>&amp;Stripes</translation>
    </message>
    <message>
        <source>주 도구모음</source>
        <translation>Main &amp;Toolbar</translation>
    </message>
    <message>
        <source>서브메뉴</source>
        <translation>&amp;Side Panel</translation>
    </message>
    <message>
        <source>썸네일(Thumbnail) 창</source>
        <translation>T&amp;humbnails</translation>
    </message>
    <message>
        <source>힌트(도움말)</source>
        <translation>Hi&amp;nts (Help)</translation>
    </message>
    <message>
        <source>확대</source>
        <translation>Zoom &amp;In</translation>
    </message>
    <message>
        <source>× 2</source>
        <translation>× &amp;2</translation>
    </message>
    <message>
        <source>× 3</source>
        <translation>× &amp;3</translation>
    </message>
    <message>
        <source>축소</source>
        <translation>Zoom &amp;Out</translation>
    </message>
    <message>
        <source>원본 크기</source>
        <translation>&amp;Actual Size</translation>
    </message>
    <message>
        <source>언어 / Language</source>
        <translation>언어 / &amp;Language</translation>
    </message>
    <message>
        <source>한국어</source>
        <translation>한국어(&amp;K)</translation>
    </message>
    <message>
        <source>English</source>
        <translation>&amp;English</translation>
    </message>
    <message>
        <source>이미지(I)</source>
        <translation>&amp;Image</translation>
    </message>
    <message>
        <source>자르기</source>
        <translation>&amp;Crop</translation>
    </message>
    <message>
        <source>이미지 크기변경</source>
        <translation>&amp;Resize Image</translation>
    </message>
    <message>
        <source>이미지 회전</source>
        <translation>R&amp;otate Image</translation>
    </message>
    <message>
        <source>오른쪽으로 90&apos;</source>
        <translation>&amp;Right 90°</translation>
    </message>
    <message>
        <source>왼쪽으로 90&apos;</source>
        <translation>&amp;Left 90°</translation>
    </message>
    <message>
        <source>180&apos;</source>
        <translation>&amp;180°</translation>
    </message>
    <message>
        <source>뒤집기</source>
        <translation>&amp;Flip</translation>
    </message>
    <message>
        <source>상하 뒤집기</source>
        <translation>Flip &amp;Vertical</translation>
    </message>
    <message>
        <source>좌우 뒤집기</source>
        <translation>Flip &amp;Horizontal</translation>
    </message>
    <message>
        <source>바탕화면 만들기</source>
        <translation>Set as &amp;Wallpaper</translation>
    </message>
    <message>
        <source>가운데</source>
        <translation>&amp;Centred</translation>
    </message>
    <message>
        <source>바둑판</source>
        <translation>&amp;Tiled</translation>
    </message>
    <message>
        <source>늘이기</source>
        <translation>&amp;Stretched</translation>
    </message>
    <message>
        <source>지우기</source>
        <translation>C&amp;lear</translation>
    </message>
    <message>
        <source>캡처하기</source>
        <translation>C&amp;apture</translation>
    </message>
    <message>
        <source>오브젝트 캡처</source>
        <translation>&amp;Object Capture</translation>
    </message>
    <message>
        <source>사각 드래그 캡처</source>
        <translation>&amp;Rectangle Capture</translation>
    </message>
    <message>
        <source>바탕화면</source>
        <translation>&amp;Desktop</translation>
    </message>
    <message>
        <source>컬러(C)</source>
        <translation>&amp;Colour</translation>
    </message>
    <message>
        <source>흑백 (1Bit)</source>
        <translation>&amp;Black &amp;&amp; White (1-bit)</translation>
    </message>
    <message>
        <source>Half Tone</source>
        <translation>H&amp;alf Tone</translation>
    </message>
    <message>
        <source>16 그레이 (4Bit)</source>
        <translation>16 &amp;Greys (4-bit)</translation>
    </message>
    <message>
        <source>256 그레이 (8Bit)</source>
        <translation>256 G&amp;reys (8-bit)</translation>
    </message>
    <message>
        <source>16 컬러 (4Bit)</source>
        <translation>16 &amp;Colours (4-bit)</translation>
    </message>
    <message>
        <source>256 컬러 (8Bit)</source>
        <translation>256 C&amp;olours (8-bit)</translation>
    </message>
    <message>
        <source>하이 컬러 (16Bit)</source>
        <translation>&amp;High Colour (16-bit)</translation>
    </message>
    <message>
        <source>트루 컬러 (24Bit)</source>
        <translation>&amp;True Colour (24-bit)</translation>
    </message>
    <message>
        <source>조정(B)</source>
        <translation>Ad&amp;just</translation>
    </message>
    <message>
        <source>사이즈 줄이기 (Compress)</source>
        <translation>&amp;Compress</translation>
    </message>
    <message>
        <source>빨강(R)/초록(G)/파랑(B)</source>
        <translation>&amp;Red/Green/Blue</translation>
    </message>
    <message>
        <source>명도/대조/감마</source>
        <translation>&amp;Brightness/Contrast/Gamma</translation>
    </message>
    <message>
        <source>색조/채도</source>
        <translation>&amp;Hue/Saturation</translation>
    </message>
    <message>
        <source>필터(T)</source>
        <translation>Fil&amp;ter</translation>
    </message>
    <message>
        <source>원본 이미지로...</source>
        <translation>&amp;Back to Original...</translation>
    </message>
    <message>
        <source>모자이크 (Mosaic)</source>
        <translation>&amp;Mosaic</translation>
    </message>
    <message>
        <source>수묵화 (India ink) </source>
        <translation>&amp;India Ink </translation>
    </message>
    <message>
        <source>유화 (Oilify)</source>
        <translation>Oil &amp;Paint</translation>
    </message>
    <message>
        <source>음각 (Emboss)</source>
        <translation>&amp;Emboss</translation>
    </message>
    <message>
        <source>포스터 (Posterize)</source>
        <translation>Posteri&amp;ze</translation>
    </message>
    <message>
        <source>빛노출 (Solarize)</source>
        <translation>Sola&amp;rize</translation>
    </message>
    <message>
        <source>잡음 (Noise)</source>
        <translation>&amp;Noise</translation>
    </message>
    <message>
        <source>반전 (Invert)</source>
        <translation>In&amp;vert</translation>
    </message>
    <message>
        <source>흑색톤 (Black)</source>
        <translation>Blac&amp;k Tone</translation>
    </message>
    <message>
        <source>날카롭게 (sharp)</source>
        <translation>S&amp;harpen</translation>
    </message>
    <message>
        <source>흐리게 (muddy)</source>
        <translation>So&amp;ften</translation>
    </message>
    <message>
        <source>색연필 윤곽 효과 (colored pencil)</source>
        <translation>&amp;Coloured Pencil</translation>
    </message>
    <message>
        <source>노이즈 제거</source>
        <translation>&amp;Remove Noise</translation>
    </message>
    <message>
        <source>가장자리 효과  (the edge)</source>
        <translation>E&amp;dges</translation>
    </message>
    <message>
        <source>비내리는 효과 (Rain)</source>
        <translation>R&amp;ain</translation>
    </message>
    <message>
        <source>세피아 (Sepia)</source>
        <translation>&amp;Sepia</translation>
    </message>
    <message>
        <source>블루색상 (Blue Tone)</source>
        <translation>Bl&amp;ue Tone</translation>
    </message>
    <message>
        <source>바람 (Wind)</source>
        <translation>&amp;Wind</translation>
    </message>
    <message>
        <source>바람 (대각선 방향 Wind)</source>
        <translation>Wind (Obli&amp;que)</translation>
    </message>
    <message>
        <source>선 테두리 만들기 (Line Frame)</source>
        <translation>&amp;Line Frame</translation>
    </message>
    <message>
        <source>타일 이미지 만들기 (Tile)</source>
        <translation>&amp;Tiles</translation>
    </message>
    <message>
        <source>이미지 비틀기</source>
        <translation>Shear Ima&amp;ge</translation>
    </message>
    <message>
        <source>고급 필터들</source>
        <translation>M&amp;ore Filters</translation>
    </message>
    <message>
        <source>웨이브 효과 (Wave)</source>
        <translation>&amp;Wave</translation>
    </message>
    <message>
        <source>고급회전 (Rotate)</source>
        <translation>&amp;Rotate</translation>
    </message>
    <message>
        <source>샤픈효과 (Sharpen)</source>
        <translation>&amp;Sharpen</translation>
    </message>
    <message>
        <source>스프레이 (Spray)</source>
        <translation>S&amp;pray</translation>
    </message>
    <message>
        <source>스플릿 블러 (SplitBlur)</source>
        <translation>Split &amp;Blur</translation>
    </message>
    <message>
        <source>수평효과 (HorzShift)</source>
        <translation>&amp;Horizontal Shift</translation>
    </message>
    <message>
        <source>수직효과 (VertShift)</source>
        <translation>&amp;Vertical Shift</translation>
    </message>
    <message>
        <source>가우시안 블러 (GaussianBlur)</source>
        <translation>&amp;Gaussian Blur</translation>
    </message>
    <message>
        <source>단색 노이즈 추가 (MonoNoise)</source>
        <translation>Mono &amp;Noise</translation>
    </message>
    <message>
        <source>컬러 노이즈 추가 (ColorNoise)</source>
        <translation>&amp;Colour Noise</translation>
    </message>
    <message>
        <source>볼록 효과 (FishEye)</source>
        <translation>&amp;Fisheye</translation>
    </message>
    <message>
        <source>트위스트 (Twist)</source>
        <translation>&amp;Twist</translation>
    </message>
    <message>
        <source>고급기능(S)</source>
        <translation>Effect&amp;s</translation>
    </message>
    <message>
        <source>레이어 삽입</source>
        <translation>&amp;Layers</translation>
    </message>
    <message>
        <source>이미지 합성</source>
        <translation>Photo &amp;Mix</translation>
    </message>
    <message>
        <source>보더(테두리) 삽입</source>
        <translation>Add &amp;Border</translation>
    </message>
    <message>
        <source>PC 카메라</source>
        <translation>PC &amp;Camera</translation>
    </message>
    <message>
        <source>뽀샤시</source>
        <translation>&amp;Soft Glow</translation>
    </message>
    <message>
        <source>비트맵</source>
        <translation>&amp;Pixel Blend</translation>
    </message>
    <message>
        <source>사진 액자 삽입</source>
        <translation>Add &amp;Frame</translation>
    </message>
    <message>
        <source>적목제거</source>
        <translation>&amp;Red-Eye Removal</translation>
    </message>
    <message>
        <source>워터마크</source>
        <translation>&amp;Watermark</translation>
    </message>
    <message>
        <source>글씨쓰기</source>
        <translation>Add &amp;Text</translation>
    </message>
    <message>
        <source>코믹 캐릭터 만들기</source>
        <translation>C&amp;omic Character</translation>
    </message>
    <message>
        <source>일괄적용</source>
        <translation>Batc&amp;h</translation>
    </message>
    <message>
        <source>크기변경 (Width * Height)</source>
        <translation>&amp;Resize (Width × Height)</translation>
    </message>
    <message>
        <source>사이즈/확장자 변경 (Compress)</source>
        <translation>&amp;Compress / Convert</translation>
    </message>
    <message>
        <source>파일이름변경 (ReName)</source>
        <translation>Re&amp;name</translation>
    </message>
    <message>
        <source>사진인화</source>
        <translation>Photo P&amp;rints</translation>
    </message>
    <message>
        <source>핸드폰 전송</source>
        <translation>Send to P&amp;hone</translation>
    </message>
    <message>
        <source>결과활용(R)</source>
        <translation>Sha&amp;re</translation>
    </message>
    <message>
        <source>압축하기</source>
        <translation>&amp;Zip</translation>
    </message>
    <message>
        <source>웹 올리기</source>
        <translation>&amp;Web Upload</translation>
    </message>
    <message>
        <source>이메일 전송</source>
        <translation>Send by &amp;E-mail</translation>
    </message>
    <message>
        <source>인쇄하기</source>
        <translation>&amp;Print</translation>
    </message>
    <message>
        <source>대하여(A)</source>
        <translation>&amp;About</translation>
    </message>
    <message>
        <source>(About) Kivo Image Editor</source>
        <translation>&amp;About Kivo Image Editor</translation>
    </message>
    <message>
        <source>키보앨범 홈페이지</source>
        <translation>Kivo Album &amp;Home Page</translation>
    </message>
    <message>
        <source>Kivo Image Editor Q&amp;&amp;A</source>
        <translation>Kivo Image Editor &amp;Q&amp;&amp;A</translation>
    </message>
    <message>
        <source>업데이트</source>
        <translation>&amp;Update</translation>
    </message>
    <message>
        <source>최신버전 다운받기</source>
        <translation>&amp;Download the Latest Version</translation>
    </message>
    <message>
        <source>제휴문의</source>
        <translation>&amp;Partnership Enquiries</translation>
    </message>
    <message>
        <source>도움말 (F1)</source>
        <translation>&amp;Help (F1)</translation>
    </message>
    <message>
        <source>열기</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>저장 </source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>실제크기</source>
        <translation>&amp;Actual Size</translation>
    </message>
    <message>
        <source>확대 (+)</source>
        <translation>Zoom &amp;In (+)</translation>
    </message>
    <message>
        <source>축소 (-)</source>
        <translation>Zoom Ou&amp;t (-)</translation>
    </message>
</context>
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
    <name>PluginHost</name>
    <message>
        <source>필터를 적용할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture to filter.</translation>
    </message>
</context>
<context>
    <name>PrintAndWallpaper</name>
    <message>
        <source>인쇄하기</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>인쇄할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture to print.</translation>
    </message>
    <message>
        <source>바탕화면을 바꾸지 못했습니다.<byte value="xd"/>
바탕화면을 설정하는 프로그램(gsettings, xfconf-query, feh)을 찾을 수 없습니다.</source>
        <translation>The wallpaper could not be changed.<byte value="xd"/>
No program that sets the wallpaper (gsettings, xfconf-query, feh) was found.</translation>
    </message>
    <message>
        <source>바탕화면을 바꾸지 못했습니다.</source>
        <translation>The wallpaper could not be changed.</translation>
    </message>
    <message>
        <source>바탕화면을 바꾸지 못했습니다.<byte value="xd"/>
바탕화면 그림을 저장할 수 없습니다.</source>
        <translation>The wallpaper could not be changed.<byte value="xd"/>
The wallpaper picture could not be saved.</translation>
    </message>
</context>
<context>
    <name>ScreenGrabber</name>
    <message>
        <source>화면 캡처</source>
        <translation>Screen capture</translation>
    </message>
    <message>
        <source>화면을 캡처할 수 없습니다.</source>
        <translation>The screen cannot be captured.</translation>
    </message>
    <message>
        <source>화면을 캡처할 수 없습니다.
Wayland 데스크톱에서는 데스크톱의 화면 캡처 포털(org.freedesktop.portal.Screenshot)을 통해서만 화면을 읽을 수 있는데, 포털이 응답하지 않습니다.</source>
        <translation>The screen cannot be captured.
On a Wayland desktop the screen can only be read through the desktop&apos;s screenshot portal (org.freedesktop.portal.Screenshot), which does not answer.</translation>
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
    <name>TAboutForm</name>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>
              Kivo Image Editor 공개용(Freeware)

이 프로그램은 개인 사용자에게 무료로 공개된 프로그램입니다. 개인은 누구나 제한 없이 설치하여 사용할 수 있으며, 원본 그대로라면 자유롭게 배포할 수 있습니다. 다만 프로그램을 변경하거나 판매하는 것, 그리고 회사·관공서·학교 등 단체에서 업무용으로 사용하는 것은 허락되지 않습니다. 이 프로그램을 사용하여 생긴 결과에 대하여 제작사는 책임을 지지 않습니다.

문의 : %1

2004. 02. 10. Kivo Image Editor ver 1.07
2004. 01. 19. Kivo Image Editor ver 1.06
2004. 01. 05. Kivo Image Editor ver 1.05
2003. 12. 23. Kivo Image Editor ver 1.04
2003. 12. 04. Kivo Image Editor ver 1.03
2003. 11. 16. Kivo Image Editor ver 1.02
2003. 10. 29. Kivo Image Editor ver 1.01
2003. 10. 08. Kivo Image Editor ver 1.00
</source>
        <translation>
              Kivo Image Editor Freeware

This program is free for personal users. Anyone may install and use it without limit, and may pass it on freely as long as it is unchanged. Changing or selling the program, and using it for work in companies, public offices, schools or other organisations, are not permitted. The maker accepts no responsibility for any result of using this program.

Contact: %1

2004-02-10 Kivo Image Editor ver 1.07
2004-01-19 Kivo Image Editor ver 1.06
2004-01-05 Kivo Image Editor ver 1.05
2003-12-23 Kivo Image Editor ver 1.04
2003-12-04 Kivo Image Editor ver 1.03
2003-11-16 Kivo Image Editor ver 1.02
2003-10-29 Kivo Image Editor ver 1.01
2003-10-08 Kivo Image Editor ver 1.00
</translation>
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
        <translation>Size of the watermark relative to the short side of the photo</translation>
    </message>
    <message>
        <source>상단 왼쪽</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>상단 중간</source>
        <translation>Top centre</translation>
    </message>
    <message>
        <source>상단 오른쪽</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>중앙 왼쪽</source>
        <translation>Middle left</translation>
    </message>
    <message>
        <source>중앙 중간</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>중앙 오른쪽</source>
        <translation>Middle right</translation>
    </message>
    <message>
        <source>하단 왼쪽</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>하단 중간</source>
        <translation>Bottom centre</translation>
    </message>
    <message>
        <source>하단 오른쪽</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>Comic Sans MS</source>
        <translation>Comic Sans MS</translation>
    </message>
    <message>
        <source>악세사리 및 글자 입력</source>
        <translation>Watermarks and Text</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>위치 선택 </source>
        <translation>Position </translation>
    </message>
    <message>
        <source>☞ &quot;드래그 &amp; 드롭&quot; 또는
    &quot;위치 선택&quot;으로 
    원하는 위치로 이동 </source>
        <translation>☞ Drag and drop, or
    pick a position,
    to place it </translation>
    </message>
    <message>
        <source>☞ 선택 </source>
        <translation>☞ Choose </translation>
    </message>
    <message>
        <source>화일이름</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>☞ 위치 선택 </source>
        <translation>☞ Position </translation>
    </message>
    <message>
        <source>☞ 설정 </source>
        <translation>☞ Settings </translation>
    </message>
    <message>
        <source>글꼴 </source>
        <translation>Font </translation>
    </message>
    <message>
        <source>크기 </source>
        <translation>Size </translation>
    </message>
    <message>
        <source>글꼴색 </source>
        <translation>Colour </translation>
    </message>
    <message>
        <source>그림자 </source>
        <translation>Shadow </translation>
    </message>
    <message>
        <source>보통</source>
        <translation>Regular</translation>
    </message>
    <message>
        <source>굵게</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>기울이기</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>굵게 기울이기</source>
        <translation>Bold Italic</translation>
    </message>
    <message>
        <source>스타일 </source>
        <translation>Style </translation>
    </message>
    <message>
        <source>안티-알리아싱</source>
        <translation>Anti-aliasing</translation>
    </message>
    <message>
        <source>그림자 넣기</source>
        <translation>Drop shadow</translation>
    </message>
    <message>
        <source>간격 </source>
        <translation>Offset </translation>
    </message>
    <message>
        <source>☞ 내용입력 </source>
        <translation>☞ Text </translation>
    </message>
    <message>
        <source>키보 이미지에디터</source>
        <translation>Kivo Image Editor</translation>
    </message>
    <message>
        <source>적용</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>원본</source>
        <translation>Original</translation>
    </message>
    <message>
        <source>☞ 텍스트 입력 후 &quot;적용&quot;,
    &quot;적용&quot; 안하는 텍스트는 
    입력 안됨.</source>
        <translation>☞ Type, then &quot;Apply&quot;;
    text not applied
    is left out.</translation>
    </message>
    <message>
        <source>☞ 더 많은 컨텐츠는 
</source>
        <translation>☞ More content at 
</translation>
    </message>
    <message>
        <source>
에서 다운로드.</source>
        <translation>
to download.</translation>
    </message>
    <message>
        <source>광고판</source>
        <translation>Advertisement</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>워터마크</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>텍스트 입력</source>
        <translation>Add Text</translation>
    </message>
    <message>
        <source>&quot;적용&quot; 하지 않은 텍스트가 있습니다.<byte value="xd"/>
적용 하시려면 &quot;예(Y)&quot;, 무시하시려면 &quot;아니오(N)&quot;를 선택 하세요.</source>
        <translation>There is text you have not applied.<byte value="xd"/>
Choose &quot;Yes&quot; to apply it, or &quot;No&quot; to discard it.</translation>
    </message>
</context>
<context>
    <name>TAddToZipForm</name>
    <message>
        <source>동일한 화일이 이미 추가되어 있습니다.</source>
        <translation>This file has already been added.</translation>
    </message>
    <message>
        <source>화일을 압축 하고 있습니다...</source>
        <translation>Zipping files...</translation>
    </message>
    <message>
        <source>압축 하기</source>
        <translation>Zip</translation>
    </message>
    <message>
        <source>압축 하기 </source>
        <translation>Zip </translation>
    </message>
    <message>
        <source>☞ 화일 추가해서 압축하기   </source>
        <translation>☞ Zip files you add   </translation>
    </message>
    <message>
        <source>화일명</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>크기</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>드래그 &amp;&amp; 드롭 또는 -&gt;  </source>
        <translation>Drag &amp;&amp; drop, or -&gt;  </translation>
    </message>
    <message>
        <source>드래그 &amp; 드롭 또는 -&gt;  </source>
        <translation>Drag &amp; drop, or -&gt;  </translation>
    </message>
    <message>
        <source>화일 추가</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>화일 빼기</source>
        <translation>Remove files</translation>
    </message>
    <message>
        <source>화일 압축하기</source>
        <translation>Zip Files</translation>
    </message>
    <message>
        <source>☞ 폴더 선택해서 압축하기   </source>
        <translation>☞ Zip a folder   </translation>
    </message>
    <message>
        <source>폴더 압축버튼 클릭 -&gt; </source>
        <translation>Click Zip Folder -&gt; </translation>
    </message>
    <message>
        <source>압축할 폴더 선택 -&gt; </source>
        <translation>Choose the folder -&gt; </translation>
    </message>
    <message>
        <source>압축시작 </source>
        <translation>Zipping starts </translation>
    </message>
    <message>
        <source>폴더 압축하기</source>
        <translation>Zip Folder</translation>
    </message>
    <message>
        <source>닫 기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>압축리스트에 추가할 화일 선택</source>
        <translation>Choose files to add to the zip list</translation>
    </message>
    <message>
        <source>압축 화일 이름</source>
        <translation>Zip file name</translation>
    </message>
    <message>
        <source>압축 폴더 선택하기</source>
        <translation>Choose a folder to zip</translation>
    </message>
    <message>
        <source>폴더안에 같은 화일의 이름 [</source>
        <translation>The folder already has a file named [</translation>
    </message>
    <message>
        <source>] 이 존재 합니다.<byte value="xd"/>
</source>
        <translation>].<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>덮어 씌우실려면 &quot;예(Y)&quot;<byte value="xd"/>
</source>
        <translation>Choose &quot;Yes&quot; to overwrite it,<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>새로운 이름으로 압축 하시려면 &quot;아니오(N)&quot;</source>
        <translation>or &quot;No&quot; to zip under a new name.</translation>
    </message>
    <message>
        <source>폴더 밖을 가리키거나 대상이 없는 링크는 넣지 않았습니다: </source>
        <translation>Links that point outside the folder or to nothing were left out: </translation>
    </message>
    <message>
        <source>전체 크기 : %1 MB</source>
        <translation>Total size: %1 MB</translation>
    </message>
    <message>
        <source>%1 개 파일</source>
        <translation>%1 files</translation>
    </message>
    <message>
        <source>압축 완료</source>
        <translation>Zip complete</translation>
    </message>
    <message>
        <source>압축 완료<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>Zip complete<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>압축하지 못했습니다.</source>
        <translation>The files could not be zipped.</translation>
    </message>
    <message>
        <source>압축하지 못했습니다.<byte value="xd"/>
</source>
        <translation>The files could not be zipped.<byte value="xd"/>
</translation>
    </message>
</context>
<context>
    <name>TAlphaBorderForm</name>
    <message>
        <source>테두리 삽입</source>
        <translation>Add Border</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>테두리 리스트   </source>
        <translation>Borders   </translation>
    </message>
    <message>
        <source>☞ 더 많은 컨텐츠는 </source>
        <translation>☞ More at </translation>
    </message>
    <message>
        <source>
    에서 다운로드 받으실 수 있습니다.</source>
        <translation>
    ready to download.</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>광고판</source>
        <translation>Advertisement</translation>
    </message>
    <message>
        <source>테두리 로딩 중입니다... </source>
        <translation>Loading borders... </translation>
    </message>
    <message>
        <source>☞ 미리보기 적용중입니다... </source>
        <translation>☞ Updating the preview... </translation>
    </message>
    <message>
        <source>☞ 이 테두리는 읽을 수 없습니다. 다른 테두리를 선택하세요.</source>
        <translation>☞ This border cannot be read. Please choose another.</translation>
    </message>
    <message>
        <source>☞ 적용중입니다. 잠시만 기다려 주세요... </source>
        <translation>☞ Applying. Please wait... </translation>
    </message>
</context>
<context>
    <name>TApplyFolderForm</name>
    <message>
        <source>적용 폴더를 선택하세요.</source>
        <translation>Please choose a folder.</translation>
    </message>
    <message>
        <source>변경하실 폭과 높이의 크기가 너무 작습니다. 최소 10x10  </source>
        <translation>The width and height are too small. The minimum is 10x10  </translation>
    </message>
    <message>
        <source>이름을 지정해 주세요.</source>
        <translation>Please enter a name.</translation>
    </message>
    <message>
        <source>적용할 파일의 갯수는 -&gt; </source>
        <translation>Files to process -&gt; </translation>
    </message>
    <message>
        <source>Normal -<byte value="xd"/>
<byte value="xd"/>
변환 속도는 빠르지만,<byte value="xd"/>
품질이 조금 낮다.</source>
        <translation>Normal -<byte value="xd"/>
<byte value="xd"/>
Fast,<byte value="xd"/>
slightly lower quality.</translation>
    </message>
    <message>
        <source>FAVORBLACK -<byte value="xd"/>
<byte value="xd"/>
변환 속도 보통,<byte value="xd"/>
품질 보통.</source>
        <translation>FAVORBLACK -<byte value="xd"/>
<byte value="xd"/>
Medium speed,<byte value="xd"/>
medium quality.</translation>
    </message>
    <message>
        <source>RESAMPLE -<byte value="xd"/>
<byte value="xd"/>
변환 속도는 조금 느리지만,<byte value="xd"/>
품질이 높다.</source>
        <translation>RESAMPLE -<byte value="xd"/>
<byte value="xd"/>
A little slower,<byte value="xd"/>
high quality.</translation>
    </message>
    <message>
        <source>BICUBIC -<byte value="xd"/>
<byte value="xd"/>
변환 속도는 느리지만,<byte value="xd"/>
품질이 아주 높다.</source>
        <translation>BICUBIC -<byte value="xd"/>
<byte value="xd"/>
Slow,<byte value="xd"/>
very high quality.</translation>
    </message>
    <message>
        <source>BICUBIC - <byte value="xd"/>
<byte value="xd"/>
변환 속도는 느리지만지,<byte value="xd"/>
품질이 아주 높다.</source>
        <translation>BICUBIC - <byte value="xd"/>
<byte value="xd"/>
Slow,<byte value="xd"/>
very high quality.</translation>
    </message>
    <message>
        <source>☞ 대상폴더 -&gt; 적용폴더  </source>
        <translation>☞ Folder to process  </translation>
    </message>
    <message>
        <source>하위폴더 적용 </source>
        <translation>Include subfolders </translation>
    </message>
    <message>
        <source>폴더선택</source>
        <translation>Choose Folder</translation>
    </message>
    <message>
        <source>크기변경</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>용량 &amp;&amp; 형식 변경</source>
        <translation>Compress &amp;&amp; Convert</translation>
    </message>
    <message>
        <source>이름변경</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>취소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>변환된 화일 폴더 : </source>
        <translation>Result folder: </translation>
    </message>
    <message>
        <source>폴더로 이동합니다.</source>
        <translation>Opens the folder.</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>크기조정을 비율 / 입력</source>
        <translation>Resize by ratio / by size</translation>
    </message>
    <message>
        <source>비율 : </source>
        <translation>Ratio: </translation>
    </message>
    <message>
        <source>픽셀 너비 : </source>
        <translation>Width (px): </translation>
    </message>
    <message>
        <source>픽셀 높이 : </source>
        <translation>Height (px): </translation>
    </message>
    <message>
        <source>리샘플링 필터 :  </source>
        <translation>Resampling:  </translation>
    </message>
    <message>
        <source>변경하기</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>압축률 : </source>
        <translation>Compression: </translation>
    </message>
    <message>
        <source>변환후 파일형식 : </source>
        <translation>Convert to: </translation>
    </message>
    <message>
        <source>압축률이 높아지면
 - 퀄리티(품질)가 낮아진다.
 - 용량이 작아진다.
압축률을 높이면
 - 퀄리티(품질)이 높아진다.
 - 용량이 커진다.</source>
        <translation>Higher compression
 - lowers the quality,
 - makes files smaller.
Lower compression
 - raises the quality,
 - makes files larger.</translation>
    </message>
    <message>
        <source>파일이름 : </source>
        <translation>File name: </translation>
    </message>
    <message>
        <source>구분자 넣기(_)</source>
        <translation>Add separator (_)</translation>
    </message>
    <message>
        <source>특수문자(*, -, %, #, @ 등)가 
포함된 경우엔 
파일이름이 바뀌지 않습니다. </source>
        <translation>Names with special characters 
(*, -, %, #, @ etc.) 
are not renamed. </translation>
    </message>
    <message>
        <source>다음 사진 %1개를 처리하지 못했습니다.

</source>
        <translation>The following %1 photo(s) could not be processed.

</translation>
    </message>
    <message>
        <source>… 외 %1개
</source>
        <translation>… and %1 more
</translation>
    </message>
    <message>
        <source>적용 완료</source>
        <translation>Done</translation>
    </message>
    <message>
        <source> 폭 : </source>
        <translation> width: </translation>
    </message>
    <message>
        <source> 높이 : </source>
        <translation> height: </translation>
    </message>
    <message>
        <source>변경 완료</source>
        <translation>Renamed</translation>
    </message>
    <message>
        <source>변환 완료</source>
        <translation>Converted</translation>
    </message>
    <message>
        <source>일괄적용 (한꺼번에 바꾸기)</source>
        <translation>Batch (change all at once)</translation>
    </message>
</context>
<context>
    <name>TBBoshasyForm</name>
    <message>
        <source>뽀샤시 효과</source>
        <translation>Soft Glow</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>조정 </source>
        <translation>Adjust </translation>
    </message>
    <message>
        <source>선명하게 </source>
        <translation>Sharper </translation>
    </message>
    <message>
        <source>환하게 </source>
        <translation>Brighter </translation>
    </message>
    <message>
        <source>슬라이더를 &quot;선명하게&quot;와 &quot;환하게&quot; 사이에서 조정하시면
뽀샤시 효과의 정도가 달라집니다.</source>
        <translation>Slide between &quot;Sharper&quot; and &quot;Brighter&quot;
to change the strength of the soft glow.</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>☞ 적용중입니다. 잠시만 기다려 주세요...</source>
        <translation>☞ Applying. Please wait...</translation>
    </message>
    <message>
        <source>뽀샤시를 적용할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture for the soft glow.</translation>
    </message>
</context>
<context>
    <name>TCaptureObjectForm</name>
    <message>
        <source>마우스로 클릭...</source>
        <translation>Click with the mouse...</translation>
    </message>
</context>
<context>
    <name>TColorCForm</name>
    <message>
        <source>원본크기는 : </source>
        <translation>Original size: </translation>
    </message>
    <message>
        <source>현재크기는 : </source>
        <translation>Current size: </translation>
    </message>
    <message>
        <source>명도</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>대조</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>감마</source>
        <translation>Gamma</translation>
    </message>
    <message>
        <source>색조</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>채도</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>조정</source>
        <translation>Adjust</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>조정 </source>
        <translation>Adjust </translation>
    </message>
    <message>
        <source>초기값</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>압축률이 높을수록 파일 크기는 작아지지만
화질은 떨어집니다.
[확  인]을 누르면 바로 저장합니다.
권장 압축률은 20 ~ 30 입니다.</source>
        <translation>Higher compression makes the file smaller
but lowers the quality.
[OK] saves at once.
A compression of 20 to 30 is recommended.</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>압축률</source>
        <translation>Compression</translation>
    </message>
    <message>
        <source>Compress 이미지 저장하기</source>
        <translation>Save Compressed Picture</translation>
    </message>
    <message>
        <source>JPG 이미지는 8Bit 이하로 저장 할수가 없어서 24Bit로 조정 했습니다.</source>
        <translation>JPEG pictures cannot be saved at 8 bits or fewer, so the picture was converted to 24 bits.</translation>
    </message>
    <message>
        <source>이미지를 저장 할 수 없습니다.</source>
        <translation>The picture cannot be saved.</translation>
    </message>
</context>
<context>
    <name>TEXIFForm</name>
    <message>
        <source>디지털 사진 EXIF 정보</source>
        <translation>Photo Information (EXIF)</translation>
    </message>
    <message>
        <source>항 목</source>
        <translation>Item</translation>
    </message>
    <message>
        <source>정 보</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>닫기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>이미지 설명</source>
        <translation>Image description</translation>
    </message>
    <message>
        <source>카메라 제조사</source>
        <translation>Camera make</translation>
    </message>
    <message>
        <source>카메라 모델명</source>
        <translation>Camera model</translation>
    </message>
    <message>
        <source>촬영 시간</source>
        <translation>Date taken</translation>
    </message>
    <message>
        <source>셔터 속도</source>
        <translation>Shutter speed</translation>
    </message>
    <message>
        <source>조리개 값</source>
        <translation>Aperture</translation>
    </message>
    <message>
        <source>촬영모드</source>
        <translation>Exposure program</translation>
    </message>
    <message>
        <source>ISO 값</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Exif 버전</source>
        <translation>Exif version</translation>
    </message>
    <message>
        <source>셔터속도</source>
        <translation>Shutter speed (APEX)</translation>
    </message>
    <message>
        <source>조리개값</source>
        <translation>Aperture (APEX)</translation>
    </message>
    <message>
        <source>측광 모드</source>
        <translation>Metering mode</translation>
    </message>
    <message>
        <source>광원</source>
        <translation>Light source</translation>
    </message>
    <message>
        <source>플레쉬 사용</source>
        <translation>Flash</translation>
    </message>
    <message>
        <source>초점 거리</source>
        <translation>Focal length</translation>
    </message>
    <message>
        <source>노트</source>
        <translation>Maker note</translation>
    </message>
    <message>
        <source>사용자 Comment</source>
        <translation>User comment</translation>
    </message>
    <message>
        <source>이미지 폭</source>
        <translation>Image width</translation>
    </message>
    <message>
        <source>이미지 넓이</source>
        <translation>Image height</translation>
    </message>
    <message>
        <source>파일 이름</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>파일 크기</source>
        <translation>File size</translation>
    </message>
    <message>
        <source>파일 날짜</source>
        <translation>File date</translation>
    </message>
    <message>
        <source>사진 날짜</source>
        <translation>Photo date</translation>
    </message>
    <message>
        <source>모델 (Model)</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>해상도</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>파일이름</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>파일크기</source>
        <translation>File size</translation>
    </message>
</context>
<context>
    <name>TInputFrameForm</name>
    <message>
        <source>사진 크기에 맞추기</source>
        <translation>Fit to the photo&apos;s size</translation>
    </message>
    <message>
        <source>액자의 두께를 사진의 크기에 맞춰 어떤 사진에서도 같은 모양이 되게 합니다.</source>
        <translation>Scales the frame&apos;s thickness to the photo, so the frame looks the same on any photo.</translation>
    </message>
    <message>
        <source>액자를 삽입 할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture to frame.</translation>
    </message>
    <message>
        <source>선택한 액자를 사진에 넣지 못했습니다.</source>
        <translation>The chosen frame could not be added to the photo.</translation>
    </message>
    <message>
        <source>테두리를 삽입 할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture to add a border to.</translation>
    </message>
    <message>
        <source>선택한 테두리를 사진에 넣지 못했습니다.</source>
        <translation>The chosen border could not be added to the photo.</translation>
    </message>
    <message>
        <source>사진 액자 넣기</source>
        <translation>Add Frame</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>사진 액자 리스트 </source>
        <translation>Frames </translation>
    </message>
    <message>
        <source>액자 로딩 중입니다.   </source>
        <translation>Loading frames.   </translation>
    </message>
    <message>
        <source>☞ 더 많은 사진 액자를 다운받으시려면 
</source>
        <translation>☞ For more frames, visit 
</translation>
    </message>
    <message>
        <source> 로 접속 하시기 
바랍니다.</source>
        <translation> 
to download them.</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>광고판</source>
        <translation>Advertisement</translation>
    </message>
    <message>
        <source>☞ 이 액자는 읽을 수 없습니다. 다른 액자를 선택하세요.</source>
        <translation>☞ This frame cannot be read. Please choose another.</translation>
    </message>
    <message>
        <source>☞ 적용중입니다. 잠시만 기다려 주세요...</source>
        <translation>☞ Applying. Please wait...</translation>
    </message>
    <message>
        <source>원목 액자</source>
        <translation>Wood</translation>
    </message>
    <message>
        <source>금박 액자</source>
        <translation>Gold leaf</translation>
    </message>
    <message>
        <source>필름 스트립</source>
        <translation>Film strip</translation>
    </message>
    <message>
        <source>즉석 사진</source>
        <translation>Instant photo</translation>
    </message>
    <message>
        <source>찢어진 종이</source>
        <translation>Torn paper</translation>
    </message>
    <message>
        <source>둥근 모서리</source>
        <translation>Rounded corners</translation>
    </message>
    <message>
        <source>흑단 액자</source>
        <translation>Ebony</translation>
    </message>
    <message>
        <source>은빛 액자</source>
        <translation>Silver</translation>
    </message>
    <message>
        <source>체크무늬</source>
        <translation>Gingham</translation>
    </message>
    <message>
        <source>꽃무늬</source>
        <translation>Flowers</translation>
    </message>
    <message>
        <source>대나무</source>
        <translation>Bamboo</translation>
    </message>
    <message>
        <source>우표</source>
        <translation>Stamp</translation>
    </message>
    <message>
        <source>크리스마스 캔디</source>
        <translation>Candy cane</translation>
    </message>
    <message>
        <source>하트</source>
        <translation>Hearts</translation>
    </message>
    <message>
        <source>매트 액자</source>
        <translation>Matted</translation>
    </message>
</context>
<context>
    <name>TKivoFilterForm</name>
    <message>
        <source>마우스로 원하는 위치를 클릭하시면 코믹하게 변합니다. </source>
        <translation>Click where you want the picture to turn comic. </translation>
    </message>
    <message>
        <source>적용 중 입니다. 적용중에 마우스로 다시 클릭(Click) 하시면 다시 적용되므로 기다려 주세요. </source>
        <translation>Applying. Please wait: clicking again now applies the effect again. </translation>
    </message>
    <message>
        <source>키보 필터</source>
        <translation>Kivo Filter</translation>
    </message>
    <message>
        <source>영역 크기 :   </source>
        <translation>Area size:   </translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>테두리 폭의 값을 입력해 주세요.</source>
        <translation>Please enter the width of the frame line.</translation>
    </message>
    <message>
        <source>1~100 사이의 값</source>
        <translation>A value from 1 to 100</translation>
    </message>
    <message>
        <source>타일의 갯수를 입력해 주세요.</source>
        <translation>Please enter the number of tiles.</translation>
    </message>
    <message>
        <source>권장은 2~50 사이</source>
        <translation>2 to 50 recommended</translation>
    </message>
</context>
<context>
    <name>TLayerForm</name>
    <message>
        <source>우선 레이어를 &quot;추가&quot; 또는 &quot;선택&quot;해 주세요.</source>
        <translation>Please add or select a layer first.</translation>
    </message>
    <message>
        <source>레이어 기능</source>
        <translation>Layers</translation>
    </message>
    <message>
        <source>레이어 기능을 열 수 없습니다.<byte value="xd"/>
<byte value="xd"/>
원인 : </source>
        <translation>The layers cannot be opened.<byte value="xd"/>
<byte value="xd"/>
Reason: </translation>
    </message>
    <message>
        <source>임시 파일을 둘 시스템 폴더를 만들 수 없습니다.</source>
        <translation>The system folder for temporary files cannot be created.</translation>
    </message>
    <message>
        <source>이미지를 다시 읽을 수 없습니다. (</source>
        <translation>The picture cannot be read back. (</translation>
    </message>
    <message>
        <source>레이어 추가</source>
        <translation>Add layer</translation>
    </message>
    <message>
        <source>레이어 삭제</source>
        <translation>Delete layer</translation>
    </message>
    <message>
        <source>위로</source>
        <translation>Move up</translation>
    </message>
    <message>
        <source>아래로</source>
        <translation>Move down</translation>
    </message>
    <message>
        <source>돋보기</source>
        <translation>Magnifier</translation>
    </message>
    <message>
        <source>자르기</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>☞ 작업 선택 ...  </source>
        <translation>☞ Pick a task  </translation>
    </message>
    <message>
        <source>투명도 조절</source>
        <translation>Opacity</translation>
    </message>
    <message>
        <source>픽 셀  합 성 </source>
        <translation>Pixel Blend </translation>
    </message>
    <message>
        <source>픽 셀 합 성</source>
        <translation>Pixel Blend</translation>
    </message>
    <message>
        <source>원 본 으 로 </source>
        <translation>Normal </translation>
    </message>
    <message>
        <source>더   하   기 </source>
        <translation>Add </translation>
    </message>
    <message>
        <source>빼         기  </source>
        <translation>Subtract  </translation>
    </message>
    <message>
        <source>조         정  </source>
        <translation>Modulate  </translation>
    </message>
    <message>
        <source>최         소  </source>
        <translation>Darken  </translation>
    </message>
    <message>
        <source>최         대  </source>
        <translation>Lighten  </translation>
    </message>
    <message>
        <source>무 늬 모 양</source>
        <translation>Pattern</translation>
    </message>
    <message>
        <source>투명도 조절 </source>
        <translation>Opacity </translation>
    </message>
    <message>
        <source>화면 크기 조절 </source>
        <translation>Zoom </translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Gradation 미리보기   </source>
        <translation>Gradient preview   </translation>
    </message>
    <message>
        <source>시작 </source>
        <translation>Start </translation>
    </message>
    <message>
        <source>정지 </source>
        <translation>Stop </translation>
    </message>
    <message>
        <source>Gradation 크기  </source>
        <translation>Gradient size  </translation>
    </message>
    <message>
        <source>Gradation 모양 선택 -&gt;   </source>
        <translation>Gradient style -&gt;   </translation>
    </message>
    <message>
        <source>시작점 -&gt;   </source>
        <translation>Start colour -&gt;   </translation>
    </message>
    <message>
        <source>끝  점 -&gt;   </source>
        <translation>End colour -&gt;   </translation>
    </message>
    <message>
        <source>레이어를 합칠 수 없습니다.<byte value="xd"/>
<byte value="xd"/>
원인 : </source>
        <translation>The layers cannot be merged.<byte value="xd"/>
<byte value="xd"/>
Reason: </translation>
    </message>
    <message>
        <source>레이어 결과를 임시 파일에 쓸 수 없습니다. 결과는 그대로 적용합니다.<byte value="xd"/>
<byte value="xd"/>
화일이름 : </source>
        <translation>The layer result cannot be written to a temporary file. It is applied all the same.<byte value="xd"/>
<byte value="xd"/>
File name: </translation>
    </message>
    <message>
        <source><byte value="xd"/>
원인 : </source>
        <translation><byte value="xd"/>
Reason: </translation>
    </message>
    <message>
        <source>랜덤</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>광선 - 중심</source>
        <translation>Rays - centre</translation>
    </message>
    <message>
        <source>광선 - 위로</source>
        <translation>Rays - up</translation>
    </message>
    <message>
        <source>광선 - 아래로</source>
        <translation>Rays - down</translation>
    </message>
    <message>
        <source>광선 - 좌로</source>
        <translation>Rays - left</translation>
    </message>
    <message>
        <source>광선 - 우로</source>
        <translation>Rays - right</translation>
    </message>
    <message>
        <source>광선 - 위 -&gt; 좌</source>
        <translation>Rays - top left</translation>
    </message>
    <message>
        <source>광선 - 위 -&gt; 우</source>
        <translation>Rays - top right</translation>
    </message>
    <message>
        <source>광선 - 아래 -&gt; 좌</source>
        <translation>Rays - bottom left</translation>
    </message>
    <message>
        <source>광선 - 아래 -&gt; 우</source>
        <translation>Rays - bottom right</translation>
    </message>
    <message>
        <source>직선 - 수평</source>
        <translation>Linear - horizontal</translation>
    </message>
    <message>
        <source>직선 - 수직</source>
        <translation>Linear - vertical</translation>
    </message>
    <message>
        <source>반사 - 수평</source>
        <translation>Reflected - horizontal</translation>
    </message>
    <message>
        <source>반사 - 수직</source>
        <translation>Reflected - vertical</translation>
    </message>
    <message>
        <source>대각 - 앞으로</source>
        <translation>Diagonal - forward</translation>
    </message>
    <message>
        <source>대각 - 뒤로</source>
        <translation>Diagonal - backward</translation>
    </message>
    <message>
        <source>화살 - 좌</source>
        <translation>Arrow - left</translation>
    </message>
    <message>
        <source>화살 - 우</source>
        <translation>Arrow - right</translation>
    </message>
    <message>
        <source>화살 - 위로</source>
        <translation>Arrow - up</translation>
    </message>
    <message>
        <source>화살 - 아래로</source>
        <translation>Arrow - down</translation>
    </message>
    <message>
        <source>다이아몬드</source>
        <translation>Diamond</translation>
    </message>
    <message>
        <source>나비 </source>
        <translation>Butterfly </translation>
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
        <source>새작업</source>
        <translation>New</translation>
    </message>
    <message>
        <source>붙여넣기</source>
        <translation>Paste</translation>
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
        <source>썸네일 창<byte value="xd"/>
썸네일 창을 보이거나 감추거나 합니다.</source>
        <translation>Thumbnails<byte value="xd"/>
Shows or hides the thumbnail pane.</translation>
    </message>
    <message>
        <source>힌트(도움말) 창<byte value="xd"/>
힌트 창을 보이게 하거나 안보이게 합니다.</source>
        <translation>Hints (Help)<byte value="xd"/>
Shows or hides the hint pane.</translation>
    </message>
    <message>
        <source>확대<byte value="xd"/>
사진의 크기 확대</source>
        <translation>Zoom In<byte value="xd"/>
Enlarges the view of the photo.</translation>
    </message>
    <message>
        <source>축소<byte value="xd"/>
사진의 크기 축소</source>
        <translation>Zoom Out<byte value="xd"/>
Reduces the view of the photo.</translation>
    </message>
    <message>
        <source>자르기</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>뒤집기<byte value="xd"/>
사진을 뒤집습니다.</source>
        <translation>Flip<byte value="xd"/>
Flips the photo.</translation>
    </message>
    <message>
        <source>바탕화면<byte value="xd"/>
바탕화면을 곧바로 만듭니다. (가운데, 바둑판, 늘이기, 바탕화면 지우기) </source>
        <translation>Wallpaper<byte value="xd"/>
Sets the photo as the desktop wallpaper at once (centred, tiled, stretched, or clears the wallpaper). </translation>
    </message>
    <message>
        <source>오브젝트 캡처하기<byte value="xd"/>
마우스로 선택한 오브젝트를 캡처 합니다.</source>
        <translation>Capture an Object<byte value="xd"/>
Captures the window or control you click on.</translation>
    </message>
    <message>
        <source>사각 드래그 캡처하기<byte value="xd"/>
마우스로 캡처할 영역을 드래그 하여 캡처 합니다.</source>
        <translation>Capture a Rectangle<byte value="xd"/>
Captures the area you drag with the mouse.</translation>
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
        <source>PC 카메라</source>
        <translation>PC Camera</translation>
    </message>
    <message>
        <source>비트맵</source>
        <translation>Pixel Blend</translation>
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
    <message>
        <source>전송할 이미지가 존재하지 않습니다.</source>
        <translation>There is no picture to send.</translation>
    </message>
    <message>
        <source>이미지가 없습니다.</source>
        <translation>There is no picture.</translation>
    </message>
    <message>
        <source>이미지를 열 수 없습니다.<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>The picture cannot be opened.<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>화일이름 : </source>
        <translation>File name: </translation>
    </message>
    <message>
        <source>원인 : </source>
        <translation>Reason: </translation>
    </message>
    <message>
        <source>이미지가 변경 되었습니다.<byte value="xd"/>
<byte value="xd"/>
변경된 이미지를 저장 하시겠습니까?.</source>
        <translation>The picture has been changed.<byte value="xd"/>
<byte value="xd"/>
Do you want to save your changes?</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 파일이 이미 있습니다.<byte value="xd"/>
<byte value="xd"/>
바꾸시겠습니까?</source>
        <translation>&quot;%1&quot; already exists.<byte value="xd"/>
<byte value="xd"/>
Do you want to replace it?</translation>
    </message>
    <message>
        <source>이미지를 저장할 수 없습니다.<byte value="xd"/>
<byte value="xd"/>
</source>
        <translation>The picture cannot be saved.<byte value="xd"/>
<byte value="xd"/>
</translation>
    </message>
    <message>
        <source>컬러비트 : </source>
        <translation>Colour bits: </translation>
    </message>
    <message>
        <source>저장 할 이미지가 없습니다.</source>
        <translation>There is no picture to save.</translation>
    </message>
    <message>
        <source>&quot;붙여넣기&quot; 할 데이터가 없습니다.</source>
        <translation>There is nothing to paste.</translation>
    </message>
    <message>
        <source>다시 실행</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>다시 실행<byte value="xd"/>
취소한 작업을 다시 실행 합니다.</source>
        <translation>Redo<byte value="xd"/>
Redoes the work that was undone.</translation>
    </message>
    <message>
        <source>작업 내역이 없습니다.</source>
        <translation>No steps to show.</translation>
    </message>
    <message>
        <source>처음 이미지</source>
        <translation>Starting picture</translation>
    </message>
    <message>
        <source>편집</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>오래된 작업 %1단계는 지워졌습니다.</source>
        <translation>%1 older steps were removed.</translation>
    </message>
</context>
<context>
    <name>TMixForm</name>
    <message>
        <source>☞ 적용중 입니다.</source>
        <translation>☞ Applying.</translation>
    </message>
    <message>
        <source>이미지 합성</source>
        <translation>Photo Mix</translation>
    </message>
    <message>
        <source>미리보기 </source>
        <translation>Preview </translation>
    </message>
    <message>
        <source>미리보기 화면 입니다.</source>
        <translation>This is the preview.</translation>
    </message>
    <message>
        <source>보더 폭 바꾸기</source>
        <translation>Change the edge width</translation>
    </message>
    <message>
        <source>색 상 선 택</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>배경색 바꾸기</source>
        <translation>Change the background colour</translation>
    </message>
    <message>
        <source>이미지 열기</source>
        <translation>Open Picture</translation>
    </message>
    <message>
        <source>선  택  툴</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>사  각  형</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>둥근 사각</source>
        <translation>Rounded</translation>
    </message>
    <message>
        <source>원       형</source>
        <translation>Ellipse</translation>
    </message>
    <message>
        <source>도구 </source>
        <translation>Tools </translation>
    </message>
    <message>
        <source>삭       제</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>☞ 채우기
    &quot;색상선택&quot; 선택후 배경색상 선택을 클릭 합니다.
    &quot;이미지 열기&quot; 이미지를 배경으로 선택 합니다.

☞ 도구 메뉴는 이미지의 외곽 틀을 선택 할 수 있게 합니다.</source>
        <translation>☞ Fill
    &quot;Colour&quot;: choose a background colour.
    &quot;Open Picture&quot;: use a picture as the background.

☞ The tools choose the outline of the picture.</translation>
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
        <source>채우기 </source>
        <translation>Fill </translation>
    </message>
    <message>
        <source>이미지의 크기가 1024 x 768 크기 이하로 변경 되었습니다.</source>
        <translation>The picture was reduced to fit 1024 x 768.</translation>
    </message>
    <message>
        <source>이미지의 크기는 %1x%2 입니다.</source>
        <translation>The picture is %1x%2.</translation>
    </message>
</context>
<context>
    <name>TPCCamForm</name>
    <message>
        <source>캡처한 이미지가 없습니다.
즉시 캡처 하시려면 &quot;예(Y)&quot; 를 선택해 주세요.</source>
        <translation>Nothing has been captured yet.
Choose &quot;Yes&quot; to capture now.</translation>
    </message>
    <message>
        <source>5초후 캡쳐</source>
        <translation>Capture in 5 s</translation>
    </message>
    <message>
        <source>카메라 장치가 없습니다.</source>
        <translation>No camera found.</translation>
    </message>
    <message>
        <source>PC 카메라</source>
        <translation>PC Camera</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>카메라 장치를 찾을 수 없습니다.  </source>
        <translation>No camera could be found.  </translation>
    </message>
    <message>
        <source>PC 카메라 드라이버 </source>
        <translation>PC camera </translation>
    </message>
    <message>
        <source>PC 캠 드라이버 선택</source>
        <translation>Choose the camera</translation>
    </message>
    <message>
        <source>미 리 보 기</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>즉 시 캡 쳐</source>
        <translation>Capture Now</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TPixelForm</name>
    <message>
        <source>더   하   기 </source>
        <translation>Add </translation>
    </message>
    <message>
        <source>빼   기  </source>
        <translation>Subtract  </translation>
    </message>
    <message>
        <source>평   균   치 </source>
        <translation>Average </translation>
    </message>
    <message>
        <source>곱   하   기  </source>
        <translation>Multiply  </translation>
    </message>
    <message>
        <source>최         소  </source>
        <translation>Darken  </translation>
    </message>
    <message>
        <source>최         대  </source>
        <translation>Lighten  </translation>
    </message>
    <message>
        <source>이미지 픽셀 조정</source>
        <translation>Pixel Blend</translation>
    </message>
    <message>
        <source>비내리는 효과</source>
        <translation>Rain</translation>
    </message>
    <message>
        <source>비의 방향 </source>
        <translation>Direction </translation>
    </message>
    <message>
        <source>비의 강도 </source>
        <translation>Strength </translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TRGBForm</name>
    <message>
        <source>RGB 색상 조정</source>
        <translation>Red/Green/Blue</translation>
    </message>
    <message>
        <source>☞ 원본 </source>
        <translation>☞ Original </translation>
    </message>
    <message>
        <source>☞ 수정본 </source>
        <translation>☞ Result </translation>
    </message>
    <message>
        <source>빨강 (Red) </source>
        <translation>Red </translation>
    </message>
    <message>
        <source>초록 (Green) </source>
        <translation>Green </translation>
    </message>
    <message>
        <source>파랑 (Blue) </source>
        <translation>Blue </translation>
    </message>
    <message>
        <source>초기값</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TRegionForm</name>
    <message>
        <source>적목제거</source>
        <translation>Red-Eye Removal</translation>
    </message>
    <message>
        <source>강도 :  </source>
        <translation>Strength:  </translation>
    </message>
    <message>
        <source>눈색상 :  </source>
        <translation>Eye colour:  </translation>
    </message>
    <message>
        <source>회색</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>갈색</source>
        <translation>Brown</translation>
    </message>
    <message>
        <source>파랑</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>녹색</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>사용자 정의...</source>
        <translation>Custom...</translation>
    </message>
    <message>
        <source>선 보이기</source>
        <translation>Show outline</translation>
    </message>
    <message>
        <source>적용</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>교정할 부분(빨간 눈)을 마우스로 드래그 하세요.
대부분의 사진은 강도 130 ~ 160 정도가 적당합니다.</source>
        <translation>Drag over the red eyes to correct them.
A strength of 130 to 160 suits most photos.</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>이미지</source>
        <translation>Picture</translation>
    </message>
</context>
<context>
    <name>TSCaptureForm</name>
    <message>
        <source>☆ 클릭하세요 ☆</source>
        <translation>☆ Click ☆</translation>
    </message>
    <message>
        <source>캡쳐 하기</source>
        <translation>Capture</translation>
    </message>
    <message>
        <source>캡쳐 종료</source>
        <translation>Stop Capturing</translation>
    </message>
    <message>
        <source>캡처 종료</source>
        <translation>Stop Capturing</translation>
    </message>
</context>
<context>
    <name>TShearForm</name>
    <message>
        <source>이미지 비틀기</source>
        <translation>Shear Image</translation>
    </message>
    <message>
        <source>미리보기  </source>
        <translation>Preview  </translation>
    </message>
    <message>
        <source>조정 </source>
        <translation>Adjust </translation>
    </message>
    <message>
        <source>초기값</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>비틀기 방향</source>
        <translation>Direction</translation>
    </message>
    <message>
        <source>수평으로 비틀기</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>수직으로 비틀기</source>
        <translation>Vertical</translation>
    </message>
    <message>
        <source>배경색상 선택 </source>
        <translation>Background colour </translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TSizeCForm</name>
    <message>
        <source>크기 변경</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>새 크기</source>
        <translation>New size</translation>
    </message>
    <message>
        <source>가로 세로 비율 유지 </source>
        <translation>Keep aspect ratio </translation>
    </message>
    <message>
        <source>픽셀 너비 : </source>
        <translation>Width (px): </translation>
    </message>
    <message>
        <source>픽셀 높이 : </source>
        <translation>Height (px): </translation>
    </message>
    <message>
        <source>설   정</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>리샘플링 필터 :  </source>
        <translation>Resampling:  </translation>
    </message>
    <message>
        <source>BICUBIC (권장)</source>
        <translation>BICUBIC (recommended)</translation>
    </message>
    <message>
        <source>확  인</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>취  소</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TThumbStrip</name>
    <message>
        <source> … (대소문자 구분 없이, 편집기가 여는 모든 형식)</source>
        <translation> … (any case; every format it opens)</translation>
    </message>
    <message>
        <source>보이는 사진 형식 (대소문자 구분 없음):
</source>
        <translation>Picture types shown (any case):
</translation>
    </message>
    <message>
        <source>   선택한 사진(Image List) : </source>
        <translation>   Selected photo: </translation>
    </message>
</context>
<context>
    <name>TWebTransForm</name>
    <message>
        <source>전송 중 입니다...</source>
        <translation>Uploading...</translation>
    </message>
    <message>
        <source>웹으로 이미지 올리기</source>
        <translation>Upload to the Web</translation>
    </message>
    <message>
        <source>☞ FTP 정보 입력 </source>
        <translation>☞ FTP details </translation>
    </message>
    <message>
        <source>대상 폴더가 없을때는 공백.....   </source>
        <translation>Leave empty for the top folder.....   </translation>
    </message>
    <message>
        <source>☞ 전송 합니다.   </source>
        <translation>☞ Upload   </translation>
    </message>
    <message>
        <source>화일 크기 : </source>
        <translation>File size: </translation>
    </message>
    <message>
        <source>진행 크기 :  </source>
        <translation>Sent:  </translation>
    </message>
    <message>
        <source>전  송</source>
        <translation>Upload</translation>
    </message>
    <message>
        <source>닫 기</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>호스트(Host) 정보를 기입 하세요.</source>
        <translation>Please enter the host.</translation>
    </message>
    <message>
        <source>사용자 아이디(User ID) 정보를 기입 하세요.</source>
        <translation>Please enter the user ID.</translation>
    </message>
    <message>
        <source>호스트(Host) 정보가 올바르지 않습니다.
예: ftp.mysite.com, ftp.mysite.com:2121, [2001:db8::1]:21</source>
        <translation>The host is not valid.
For example: ftp.mysite.com, ftp.mysite.com:2121, [2001:db8::1]:21</translation>
    </message>
    <message>
        <source>서버 %1 의 인증서를 확인할 수 없습니다.
(%2)

인증서의 SHA-256 지문:
%3

서버 관리자가 알려 준 지문과 같을 때만 &apos;예&apos;를 누르세요. 이 인증서를 기억하고 암호화된 연결로 로그인합니다.
&apos;아니요&apos;를 누르면 아이디와 비밀번호를 보내지 않고 그만둡니다.</source>
        <translation>The certificate of server %1 cannot be verified.
(%2)

SHA-256 fingerprint of the certificate:
%3

Choose &apos;Yes&apos; only if it matches the fingerprint your server administrator gave you: the certificate is remembered and you log in over an encrypted connection.
&apos;No&apos; stops without sending your user ID and password.</translation>
    </message>
    <message>
        <source>경고: 서버 %1 의 인증서가 바뀌었습니다!

기억한 인증서의 SHA-256 지문:
%2

지금 받은 인증서의 SHA-256 지문:
%3

누군가 연결을 가로채고 있을 수 있습니다. 서버 관리자가 인증서를 바꾼 것이 확실할 때만 &apos;예&apos;를 누르세요. 새 인증서를 기억하고 로그인합니다.
&apos;아니요&apos;를 누르면 아이디와 비밀번호를 보내지 않고 그만둡니다.</source>
        <translation>Warning: the certificate of server %1 has changed!

SHA-256 fingerprint of the remembered certificate:
%2

SHA-256 fingerprint of the certificate received now:
%3

Someone may be intercepting the connection. Choose &apos;Yes&apos; only if you are sure the server administrator changed the certificate: the new one is remembered and you log in.
&apos;No&apos; stops without sending your user ID and password.</translation>
    </message>
    <message>
        <source>서버 %1 은(는) 암호화(TLS)를 지원하지 않습니다.

계속하면 아이디와 비밀번호와 사진이 암호화되지 않은 채로 보내집니다.
암호화 없이 계속하시겠습니까?</source>
        <translation>Server %1 does not support encryption (TLS).

If you continue, your user ID, password and photo are sent unencrypted.
Continue without encryption?</translation>
    </message>
    <message>
        <source>서버 %1 은(는) 사진을 보내는 연결을 암호화(TLS)할 수 없습니다.

아이디와 비밀번호는 암호화되어 보내졌지만, 계속하면 사진이 암호화되지 않은 채로 보내집니다.
사진을 암호화 없이 보내시겠습니까?</source>
        <translation>Server %1 cannot encrypt (TLS) the connection that carries the photo.

Your user ID and password were sent encrypted, but if you continue the photo is sent unencrypted.
Send the photo without encryption?</translation>
    </message>
    <message>
        <source>진행 크기 : </source>
        <translation>Sent: </translation>
    </message>
    <message>
        <source> (TLS 로그인)</source>
        <translation> (TLS login)</translation>
    </message>
    <message>
        <source> (암호화 없음)</source>
        <translation> (not encrypted)</translation>
    </message>
    <message>
        <source>화일 업로드 성공...</source>
        <translation>Upload complete...</translation>
    </message>
    <message>
        <source>화일 업로드 실패...</source>
        <translation>Upload failed...</translation>
    </message>
</context>
<context>
    <name>WebUpload</name>
    <message>
        <source>스스로 서명한 인증서입니다</source>
        <translation>the certificate is self-signed</translation>
    </message>
    <message>
        <source>인증서의 유효 기간이 지났습니다</source>
        <translation>the certificate has expired</translation>
    </message>
    <message>
        <source>인증서의 유효 기간이 아직 시작되지 않았습니다</source>
        <translation>the certificate is not valid yet</translation>
    </message>
    <message>
        <source>인증서가 이 서버의 이름과 맞지 않습니다</source>
        <translation>the certificate does not match the server name</translation>
    </message>
    <message>
        <source>인증서를 발급한 곳을 알 수 없습니다</source>
        <translation>the certificate issuer is unknown</translation>
    </message>
    <message>
        <source>인증서를 확인할 수 없습니다 (%1)</source>
        <translation>the certificate cannot be verified (%1)</translation>
    </message>
    <message>
        <source>서버를 찾을 수 없습니다: </source>
        <translation>The server cannot be found: </translation>
    </message>
    <message>
        <source>서버와 데이터 연결을 만들 수 없습니다.</source>
        <translation>No data connection to the server could be made.</translation>
    </message>
    <message>
        <source>서버에 연결할 수 없습니다 (연결이 거부되었습니다): </source>
        <translation>Cannot connect to the server (connection refused): </translation>
    </message>
    <message>
        <source>서버가 응답하지 않습니다 (시간 초과): </source>
        <translation>The server does not answer (timed out): </translation>
    </message>
    <message>
        <source>로그인이 거부되었습니다. 아이디(User ID)와 비밀번호(Password)를 확인하세요.</source>
        <translation>Login refused. Please check your user ID and password.</translation>
    </message>
    <message>
        <source>서버에 대상 폴더가 없습니다 (또는 들어갈 권한이 없습니다): </source>
        <translation>The target folder does not exist on the server (or you may not enter it): </translation>
    </message>
    <message>
        <source>서버가 파일 저장을 거부했습니다.</source>
        <translation>The server refused to store the file.</translation>
    </message>
    <message>
        <source>전송 중에 연결이 끊어졌습니다.</source>
        <translation>The connection was lost during the upload.</translation>
    </message>
    <message>
        <source>서버와의 연결이 끊어졌습니다.</source>
        <translation>The connection to the server was lost.</translation>
    </message>
    <message>
        <source>호스트(Host) 정보가 올바르지 않습니다: </source>
        <translation>The host is not valid: </translation>
    </message>
    <message>
        <source>서버와 암호화된 연결(TLS)을 만들 수 없습니다: </source>
        <translation>No encrypted connection (TLS) to the server could be made: </translation>
    </message>
    <message>
        <source>화일을 올리지 못했습니다.</source>
        <translation>The file could not be uploaded.</translation>
    </message>
    <message>
        <source>설정 화일을 쓸 수 없습니다 (%1): %2</source>
        <translation>The settings file cannot be written (%1): %2</translation>
    </message>
    <message>
        <source>올릴 화일을 읽을 수 없습니다: </source>
        <translation>The file to upload cannot be read: </translation>
    </message>
    <message>
        <source>서버 </source>
        <translation>Server </translation>
    </message>
    <message>
        <source> 은(는) 사진을 보내는 연결을 암호화(TLS)할 수 없어 올리기를 그만두었습니다.
사진은 보내지 않았습니다.</source>
        <translation> cannot encrypt (TLS) the connection for the photo, so the upload was stopped.
The photo was not sent.</translation>
    </message>
    <message>
        <source> 은(는) 암호화(TLS)를 지원하지 않아 올리기를 그만두었습니다.
아이디와 비밀번호는 보내지 않았습니다.</source>
        <translation> does not support encryption (TLS), so the upload was stopped.
Your user ID and password were not sent.</translation>
    </message>
    <message>
        <source>인증서가 바뀌었습니다</source>
        <translation>the certificate has changed</translation>
    </message>
    <message>
        <source> 의 인증서를 신뢰할 수 없어 올리기를 그만두었습니다.
아이디와 비밀번호는 보내지 않았습니다.</source>
        <translation>: its certificate cannot be trusted, so the upload was stopped.
Your user ID and password were not sent.</translation>
    </message>
</context>
<context>
    <name>ZipArchive</name>
    <message>
        <source>압축 화일을 쓸 수 없습니다 (%1): %2</source>
        <translation>The zip file cannot be written (%1): %2</translation>
    </message>
    <message>
        <source>화일을 읽을 수 없습니다: %1</source>
        <translation>The file cannot be read: %1</translation>
    </message>
    <message>
        <source>이름의 \ 를 _ 로 바꾸었습니다: %1 → %2</source>
        <translation>Replaced \ with _ in the name: %1 → %2</translation>
    </message>
    <message>
        <source>손상된 항목을 다시 넣었습니다: %1</source>
        <translation>Added the damaged entry again: %1</translation>
    </message>
    <message>
        <source>압축 화일 [%1] 의 항목이 손상되어 있습니다: %2<byte value="xd"/>
덮어 씌워 새로 압축하세요.</source>
        <translation>An entry of the zip file [%1] is damaged: %2<byte value="xd"/>
Please overwrite it with a new zip.</translation>
    </message>
    <message>
        <source>압축 화일의 권한을 예전대로 되돌리지 못했습니다: %1</source>
        <translation>The permissions of the zip file could not be restored: %1</translation>
    </message>
</context>
</TS>
