/*
 * Holds the table of subcommands that AllCommands hands out. Each entry gives a name, a one-line
 * summary, the full help text and the function that runs it. Which entries exist depends on the
 * build: each group sits under its own PELORIN_HAVE_ macro, and only convert and info are always
 * present. The table's order is the order of the span AllCommands returns.
 */
#include "Commands.h"

namespace pelorin::cli {

namespace {
// The help texts repeat the options that each Run function reads. A change to one must be made in
// both places, as with the align usage line, which is also kept as kUsage in AlignCommands.cpp,
// and the grab usage line, which is also printed by RunGrab. A command whose macro is not defined
// is absent from the table altogether. Each text ends with a newline.
const Command kCommands[] = {
    {"convert", "decode any supported picture and write it as BMP",
     "usage: pelorin-cli convert IN OUT.bmp\n"
     "Loads IN (BMP, TGA, TIFF, JPEG, PICT, PNG, WMF, EMF, PCX, PGM, GIF, PPM, PSD)\n"
     "and saves it as OUT (.bmp or .pgm). Exit 1 with \"Loading failed\" when IN does not load.\n",
     RunConvert},
    {"info", "print a picture's size, depth and palette as JSON",
     "usage: pelorin-cli info IMAGE\n"
     "Prints {\"width\":..,\"height\":..,\"bits\":..,\"palette\":N}.\n"
     "Exit 1 with \"Loading failed\" when IMAGE does not load.\n",
     RunInfo},
#ifdef PELORIN_HAVE_PROJECT
    {"project", "read a .pip project (and replay its saved mode) and print it as JSON",
     "usage: pelorin-cli project PROJECT.pip [--replay]\n"
     "Reads the project as \"Charger\" does; with --replay the saved mode is replayed\n"
     "(aligned, cropped, computed) as the main window does. Prints mode, sub, lpi,\n"
     "printWidthCm, printHeightCm, flip, headerRead, complete, savedMode and the views.\n"
     "Exit 1 when the file cannot be read whole or the replay's computation fails.\n",
     RunProject},
    {"fit", "write the 470 x 380 preview picture a view gets from IMAGE",
     "usage: pelorin-cli fit IMAGE -o OUT.bmp\n"
     "The file fitted and centred into the preview (the view's sourceImage).\n",
     RunFit},
    {"source", "write a view's preview picture after loading and replaying a project",
     "usage: pelorin-cli source PROJECT.pip --view I -o OUT.bmp\n", RunSource},
    {"display", "write a view's displayed picture after loading and replaying a project",
     "usage: pelorin-cli display PROJECT.pip --view I -o OUT.bmp\n", RunDisplay},
    {"prepare", "write a view prepared at full resolution, as the print computes it",
     "usage: pelorin-cli prepare PROJECT.pip --view I -o OUT.bmp\n"
     "Loads and replays the project, then rebuilds view I from its file with the\n"
     "alignment, contrast, brightness and zone of the project.\n",
     RunPrepare},
#endif
#ifdef PELORIN_HAVE_ENGINE_COMMANDS
    {"interleave", "compute a project's print picture and write it as BMP",
     "usage: pelorin-cli interleave PROJECT.pip -o OUT.bmp [--lpi L] [--width CM]\n"
     "       [--height CM] [--margin MM] [--3d | --flip] [--zone X0,Y0,X1,Y1]\n"
     "       [--dpi D (then -o OUT.tif|OUT.png)]\n"
     "Reads and replays the project as \"Charger\" does, puts the options into its\n"
     "fields (no zone: 0,0,470,380; margin 5 mm unless given), steps forward until the\n"
     "picture is computed and saves it. Prints printWidthCm, printHeightCm, marginMm\n"
     "(as written back), n, nL, marginPx, width, height. A computation that stops\n"
     "exits 1 with its message on stderr.\n"
     "With --dpi D (10 to 9600) the picture is computed at D device pixels per inch\n"
     "at the exact lens pitch and written as OUT.tif or OUT.png carrying D; the\n"
     "print size is corrected the same way. Prints the corrected values, dpi,\n"
     "pixelsPerLens, nL, marginLenses, width, height and file.\n",
     RunInterleave},
    {"export-views", "write every view prepared at full resolution as BASE0.bmp, BASE1.bmp, ...",
     "usage: pelorin-cli export-views PROJECT.pip -o BASE.bmp\n"
     "The \"Exporter\" of mode \"Calcul\": the last four characters of the path are\n"
     "replaced by the view number and \".bmp\". Prints {\"files\":[...]}.\n",
     RunExportViews},
    {"anaglyph", "write the red/cyan anaglyph of a two-view project as BASE_anag.bmp",
     "usage: pelorin-cli anaglyph PROJECT.pip -o BASE.bmp\n"
     "Red from view 0, green and blue from view 1, at full resolution, cut to the zone.\n",
     RunAnaglyph},
    {"repeat-scroll", "write N endless-scroll frames of a picture to the work folder",
     "usage: pelorin-cli repeat-scroll IMAGE --count N\n"
     "Frame i is the picture moved right by i/N of its width with wrap-around, saved\n"
     "as infini<i>.bmp in the work folder. Prints the frame paths.\n",
     RunRepeatScroll},
    {"repeat-mosaic", "write N mosaic frames of a project's views to the work folder",
     "usage: pelorin-cli repeat-mosaic PROJECT.pip --across A --down D --count N\n"
     "Frame i tiles view i (the last view past the end) A x D times on a 600-pixel\n"
     "canvas, saved as res_infini<i>.bmp in the work folder. Prints the frame paths.\n",
     RunRepeatMosaic},
#endif
#ifdef PELORIN_HAVE_DEPTH
    {"depth-views", "make the views of a 3D print from a photograph and its depth map",
     "usage: pelorin-cli depth-views PHOTO DEPTH -o BASE [--views N] [--parallax P]\n"
     "       [--key K] [--invert] [--smooth R] [--lpi L] [--width CM]\n"
     "DEPTH is a grey picture of the photograph's proportions (within 1 %), near white\n"
     "(--invert: near black), 8 or 16 bits (PNG, PGM), scaled to the photograph. Pixel\n"
     "depth d moves by (i - (N-1)/2)/(N-1) * P * (d - K)/255 pixels in view i, near\n"
     "pixels left as i grows; holes behind near objects are filled from the background.\n"
     "Defaults: N 8; P one lens width per view for an L-lpi lens (62.4) printed CM wide\n"
     "(14), at most a thirtieth of the width; K the depth at the picture's centre;\n"
     "R (depth edge smoothing, pixels) 0. Writes BASE0.bmp ... and BASE.pip (for the\n"
     "selection zone); prints views, parallax, key, holes (share of pixels filled),\n"
     "the sizes, depthBits, files and project. Nothing is written when PHOTO or DEPTH\n"
     "cannot be read or their proportions differ: exit 1 with the reason on stderr.\n",
     RunDepthViews},
#endif
#ifdef PELORIN_HAVE_ALIGN
    {"align", "find every view's fixed point (and turn and zoom) on view 0's, and save",
     "usage: pelorin-cli align PROJECT.pip -o ALIGNED.pip [--point X,Y] [--rotation] [--zoom]\n"
     "Reads the project as saved and finds, in every view, the point that shows what\n"
     "view 0 shows at X,Y (preview pixels; default: view 0's fixed point). With\n"
     "--rotation and --zoom the turn and scale of each view against view 0 are measured\n"
     "and stored in the \"Points fixes\" slot. Writes the project with the fixed points\n"
     "found and prints, per view, fixed_x, fixed_y, angle (radians), zoom (slot values),\n"
     "score (correlation, 1 best) and, for a view not aligned, the reason. Exit 1 when\n"
     "nothing can be aligned (one view, a flat first view) or a file cannot be read or written.\n",
     RunAlign},
#endif
#ifdef PELORIN_HAVE_LENS_COMMANDS
    {"lens-view", "show a project's print as one eye sees it through the lens sheet",
     "usage: pelorin-cli lens-view PROJECT.pip --angle DEG [--true-lpi L] [--view-angle V]\n"
     "       [--spread S] [--width PX] [--margin MM] [--dpi D] -o OUT.png\n"
     "       pelorin-cli lens-view PROJECT.pip --sweep N [...] -o OUT.gif|OUT.webm\n"
     "Computes the picture as \"interleave\" does (with --dpi D at D device pixels per\n"
     "inch), then shows what every lens of a sheet of L lenses per inch (default: the\n"
     "project's lpi) shows an eye at DEG degrees (from -V/2, the left, to +V/2; V the\n"
     "lens's viewing angle, default 30): the strip at 0.5 - DEG / V across each lens.\n"
     "S (0 to 1, default 0.05) is the share of the lens width the eye sees at once.\n"
     "The view keeps the print's proportions, PX wide (default: fitted into 470 x 380).\n"
     "--sweep N writes N angles from -V/2 to +V/2 as a looping animated GIF (or a WebM\n"
     "video). Prints the\n"
     "size, pitches, driftLenses (how far the strip seen creeps across the print's\n"
     "lenses from edge to edge) and, per angle, the view seen at the picture's centre\n"
     "and at the start and end of the views' part (null: the margin).\n",
     RunLensView},
#endif
#ifdef PELORIN_HAVE_SCENE
    {"scene", "read a .hsl scene as the 3D composer does and print it as JSON",
     "usage: pelorin-cli scene SCENE.hsl\n"
     "Loads the scene's layers (images, texts, clones, sequences) and prints\n"
     "fixedPointMode, fixedPointDistance, imageCount, angle, ground (path or null),\n"
     "sequenceMode, complete and the layers with their properties. Exit 1 when the\n"
     "file cannot be opened or a layer cannot be added (reading stops there).\n",
     RunScene},
    {"layer", "write the 512 x 512 layer picture the 3D composer makes of IMAGE",
     "usage: pelorin-cli layer IMAGE -o OUT.bmp\n"
     "IMAGE fitted and centred into 512 x 512 texels; what is transparent\n"
     "(the uncovered part and magenta pixels) is written magenta.\n",
     RunLayer},
#endif
#ifdef PELORIN_HAVE_CAPTURE
    {"cameras", "list the webcams with their sizes and formats as JSON",
     "usage: pelorin-cli cameras\n"
     "Prints [{\"index\":N,\"name\":..,\"device\":..,\"modes\":[{\"width\":..,\"height\":..,\n"
     "\"format\":..,\"fps\":..},...]},...], largest size first: the cameras\n"
     "\"grab --camera N\" opens. With PELORIN_TEST_CAMERA=1 two test cameras come first.\n",
     RunCameras},
    {"grab", "save the current webcam frame as BMP, or 10 seconds as AVI",
     "usage: pelorin-cli grab [--camera N] [--size WxH] -o OUT.bmp|OUT.avi\n"
     "Opens camera N (default 0) at size WxH (default its largest) and saves one\n"
     "frame (.bmp) or a 10-second sequence at 4 frames per second (.avi). Exit 0\n"
     "when the file was written whole; a camera that stops during a sequence\n"
     "leaves the recorded part in a playable file, with a message and exit 1.\n",
     RunGrab},
#endif
#ifdef PELORIN_HAVE_PRINT_COMMANDS
    {"print", "compute a project's print picture and print it to a PDF at its exact size",
     "usage: pelorin-cli print PROJECT.pip --pdf OUT.pdf [--lpi L] [--width CM] [--height CM]\n"
     "       [--margin MM] [--3d | --flip] [--zone X0,Y0,X1,Y1] [--paper A4|A3|Letter|WxHmm]\n"
     "       [--dpi D] [--centre] [--crop-marks]\n"
     "Computes the picture as \"interleave\" does, then prints it on one page (A4 by\n"
     "default) from the printable area's top-left corner, (W + margin) x H cm in 3D and\n"
     "W x (H + margin) cm in Flip, stored losslessly. Prints the values written back, the\n"
     "picture's size in pixels and on paper, and where the printable area starts.\n"
     "With --dpi D the picture is computed at D dots per inch, as \"interleave --dpi\"\n"
     "does, and drawn one picture pixel per dot of a D-dpi page.\n"
     "--centre centres the picture on the printable area; --crop-marks draws 0.25 pt\n"
     "crop marks 3 to 8 mm out from its corners (and keeps the picture 8 mm in from\n"
     "the printable edge). The PDF's title is the project's file name.\n",
     RunPrint},
    {"testpage", "print the lens test page to a PDF",
     "usage: pelorin-cli testpage --pdf OUT.pdf [--lpi L] [--lines N] [--delta D] [--images K]\n"
     "       [--line-width CM] [--flip] [--paper A4|A3|Letter|WxHmm]\n"
     "Lines of black and white stripes for the pitches lpi - (N div 2) * D ... in steps\n"
     "of D, each rounded to whole lenses. Defaults and ranges: lpi 62.4 (0 to 200), N 10\n"
     "(1 to 25), D 0.05 (0 to 1), K 6 (2 to 40, columns per lens), line width 10 cm\n"
     "(3 to 1000). Prints each line's label, pitch, width, lenses and pattern size.\n",
     RunTestPage},
#endif
#ifdef PELORIN_HAVE_RENDER_COMMANDS
    {"render",
     "render a .hsl scene's views as the composer's \"Calculate\" does, without a display",
     "usage: pelorin-cli render SCENE.hsl -o BASE [--views N] [--angle DEG]\n"
     "       [--camera orbit|travel] [--size WxH] [--travel-scale S] [--height H]\n"
     "       [--ground on|off] [--background R,G,B] [--mode image|plan|3d] [--preview P]\n"
     "Renders N views (the scene's image count, angle and camera unless given) from the\n"
     "camera parameters 10 i / N - 5, sequence layers at image i, as BASE<i>.bmp, and\n"
     "writes the project BASE.pip naming them (fixed_x from the travel, 0 in orbit).\n"
     "Size: the composer's view, 619x490, unless given. S: the travel scale (1); H: the\n"
     "camera height (0 = 180 units above the ground); ground: on when the scene names\n"
     "one; background: 128,128,128. Prints views, project, fixed_x, cameraParameters.\n"
     "With --mode one frame of that view is written as BASE.bmp instead, the camera at\n"
     "preview slider P (0..100, default 50 = the centre).\n",
     RunRender},
#endif
};
}  // namespace

// The span covers the whole array, so its size is the number of commands this build compiled in.
std::span<const Command> AllCommands() {
    return kCommands;
}

}  // namespace pelorin::cli
