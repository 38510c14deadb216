#pragma once
// Control ids of the main window's layout (src/resources/dialogs/102.dlg);
// tests find a control by its objectName ctl_<id>.
namespace pelorin::main_ctl {

inline constexpr int kLayout = 102;

// The picture and the list of views.
inline constexpr int kPreviewFrame = 1002;
inline constexpr int kViewList = 1031;
inline constexpr int kAddViews = 1032;
inline constexpr int kRemoveView = 1033;
inline constexpr int kMoveViewLater = 1035;
inline constexpr int kMoveViewEarlier = 1036;
inline constexpr int kRemoveAllViews = 1037;
inline constexpr int kComposer = 1050;
inline constexpr int kDepthViews = 1060;  // "Profondeur"

// Webcam.
inline constexpr int kWebcamStart = 1052;
inline constexpr int kWebcamCapture = 1053;
inline constexpr int kWebcamState = 1056;

// Workflow steps and project files.
inline constexpr int kStepBack = 1039;
inline constexpr int kModeText = 1041;
inline constexpr int kStepForward = 1038;
inline constexpr int kLoadProject = 1006;
inline constexpr int kSaveProject = 1007;
inline constexpr int kExport = 1029;

// Lens.
inline constexpr int kLpi = 1028;
inline constexpr int kRadio3D = 1044;
inline constexpr int kRadioFlip = 1045;

// Repetition.
inline constexpr int kRepeatHeight = 1106;
inline constexpr int kRepeatWidth = 1107;
inline constexpr int kRepeatCount = 1110;
inline constexpr int kCreateRepetition = 1109;
inline constexpr int kApplyRepetition = 1108;

// Adjustments of the current view.
inline constexpr int kMoveLeft = 1011;
inline constexpr int kResetAdjustments = 1012;
inline constexpr int kMoveRight = 1013;
inline constexpr int kMoveDown = 1014;
inline constexpr int kMoveUp = 1015;
inline constexpr int kRotateLeft = 1016;
inline constexpr int kRotateRight = 1017;
inline constexpr int kPreviousView = 1018;
inline constexpr int kNextView = 1019;
inline constexpr int kTransparency = 1020;
inline constexpr int kAnaglyph = 1030;
inline constexpr int kZoomIn = 1021;
inline constexpr int kZoomOut = 1026;
inline constexpr int kContrastUp = 1117;
inline constexpr int kContrastDown = 1118;
inline constexpr int kBrightnessDown = 1119;
inline constexpr int kBrightnessUp = 1120;
inline constexpr int kAutoAlign = 1130;

// Print size.
inline constexpr int kPrintWidth = 1023;
inline constexpr int kPrintHeight = 1025;
inline constexpr int kFixedWidth = 1042;
inline constexpr int kFixedHeight = 1043;
inline constexpr int kMargin = 1034;
inline constexpr int kPrintedMargin = 1121;  // the margin the computed picture carries
inline constexpr int kSampling = 1027;
inline constexpr int kLensPreview = 1140;  // "Lentille": the print through the lens sheet
inline constexpr int kAlignmentBar = 1047;
inline constexpr int kPrinterDpi = 1111;

// What the last export or computation wrote or made.
inline constexpr int kStatusLine = 1122;

}  // namespace pelorin::main_ctl
