/*
 * Integer ids of the composer layout's controls, grouped by what they act on. Code fetches a
 * widget by its id through FindControlAs, for example the kPreviewPosition slider. Each value must
 * match its control in the layout and stay distinct, since the objectName ctl_<id> is built from
 * it.
 */
#pragma once
// Control ids of the composer's layout "Interface 3D"
// (src/resources/dialogs/156.dlg); tests find a control by its objectName
// ctl_<id>.
namespace pelorin::composer_ctl {

// The id of the layout itself, not of a control in it.
inline constexpr int kLayout = 156;

// The view.
inline constexpr int kViewFrame = 1057;
inline constexpr int kImageView = 1061;
inline constexpr int kPlanView = 1062;
inline constexpr int kCameraView = 1063;

// Layers.
inline constexpr int kLayerList = 1059;
inline constexpr int kAddLayers = 1068;
inline constexpr int kRemoveLayer = 1069;
inline constexpr int kRemoveAllLayers = 1088;
inline constexpr int kReloadLayer = 1100;
inline constexpr int kSaveLayer = 1098;
inline constexpr int kCloneLayer = 1108;
// Brightness, contrast and transparency are sliders that OnListSelection sets from the selected
// layer with their signals blocked.
inline constexpr int kBrightness = 1097;
inline constexpr int kContrast = 1096;
inline constexpr int kTransparency = 1106;

// Webcam.
inline constexpr int kWebcamShow = 1070;
inline constexpr int kWebcamGrab = 1071;

// Colours and texel tools.
inline constexpr int kPenColour = 1058;
inline constexpr int kBackgroundColour = 1095;
inline constexpr int kPick = 1067;
inline constexpr int kTolerance = 1060;
inline constexpr int kLocalSelection = 1087;
inline constexpr int kUndo = 1064;
inline constexpr int kRotateLayer = 1065;
inline constexpr int kMirrorLayer = 1092;
inline constexpr int kRemoveSelection = 1082;
inline constexpr int kPaintSelection = 1080;
inline constexpr int kInvertSelection = 1079;
inline constexpr int kEraser = 1066;
inline constexpr int kPen = 1089;
inline constexpr int kPenSize = 1090;
inline constexpr int kPenPreview = 1091;

// Ground.
inline constexpr int kGround = 1104;
inline constexpr int kGroundImage = 1074;
inline constexpr int kGroundSize = 1102;
inline constexpr int kGroundCount = 1103;

// Text.
inline constexpr int kBold = 1113;
inline constexpr int kItalic = 1114;
inline constexpr int kUnderline = 1115;
inline constexpr int kTextDepthUp = 1111;
inline constexpr int kTextDepthDown = 1112;
// kFontFace is a combo box whose current text becomes the font; kText is a line edit whose text
// kAddText turns into a text layer.
inline constexpr int kFontFace = 1073;
inline constexpr int kAddText = 1072;
inline constexpr int kText = 1075;

// Scene files, camera, rendering.
inline constexpr int kLoadScene = 1093;
inline constexpr int kSaveScene = 1094;
// A slider that Calculate reads so the preview camera and sequence frame can be put back after
// rendering.
inline constexpr int kPreviewPosition = 1078;
inline constexpr int kCameraFixedPoint = 1099;
inline constexpr int kCameraNatural = 1101;
inline constexpr int kViewAngle = 1077;
inline constexpr int kTravelScale = 1107;
inline constexpr int kImageCount = 1076;
inline constexpr int kViewSize = 1116;  // the views' size in pixels, "W x H"
inline constexpr int kCalculate = 1081;
inline constexpr int kOk = 1105;
// A slider that loading a scene sets from the file, or to 50 when the file gives a negative
// height.
inline constexpr int kCameraHeight = 1083;

}  // namespace pelorin::composer_ctl
