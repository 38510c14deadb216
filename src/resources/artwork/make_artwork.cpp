// Draws the windows' artwork: the start picture and the program icon
// (artwork/start.png, artwork/icon.png) and one picture per button
// (bitmaps/IDB_*.png), and the icon at the sizes desktops look for in the
// hicolor theme (packaging/icons/hicolor/NxN/apps/org.pelorin.Pelorin.png,
// installed with the program). The PNG files are committed, so the program
// never runs this; run it again from the source tree after changing a drawing:
//   cmake --build <dir> --target pelorin_make_artwork
//   QT_QPA_PLATFORM=offscreen <dir>/src/app/pelorin_make_artwork src/resources packaging/icons
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Every button picture is drawn on a 64 x 64 canvas and scaled by the button.
constexpr int kCanvas = 64;

// Shared colours, so pictures of one kind match; the plus badges use kGreen and the minus and
// cross badges use kRed.
const QColor kInk(40, 44, 52);
const QColor kGreen(46, 160, 67);
const QColor kRed(210, 50, 40);
const QColor kBlue(40, 110, 210);
const QColor kFrame(90, 96, 110);

// Round caps and joins soften the ends and corners of the thick strokes, which stay visible once a
// button scales the 64 canvas down. Arrow relies on this when it stops its shaft short of the
// head.
QPen Stroke(const QColor& colour, double width) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// A small photograph: framed sky over a hill, the sign of "a view".
void Photo(QPainter& p, QRectF r) {
    // The frame pen is set before the rectangle so the sky gets a 3-wide border. It is then
    // switched off so the hill and sun are filled without outlines. For r = (4, 10, 42, 34) the
    // hill rises from y 33.8 on the left and curves toward control point (25, 21.9). It ends at y
    // 35.5 on the right. The sun is centred at (15.76, 20.2) with radius 4.2.
    p.setPen(Stroke(kFrame, 3));
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(150, 200, 245));
    sky.setColorAt(1, QColor(230, 240, 250));
    p.setBrush(sky);
    p.drawRect(r);
    QPainterPath hill;
    hill.moveTo(r.left(), r.bottom());
    hill.lineTo(r.left(), r.bottom() - r.height() * 0.3);
    hill.quadTo(r.center().x(), r.top() + r.height() * 0.35, r.right(),
                r.bottom() - r.height() * 0.25);
    hill.lineTo(r.right(), r.bottom());
    hill.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 160, 80));
    p.drawPath(hill);
    p.setBrush(QColor(250, 200, 40));
    p.drawEllipse(QPointF(r.left() + r.width() * 0.28, r.top() + r.height() * 0.3), r.width() * 0.1,
                  r.width() * 0.1);
}

// A round badge with a plus, minus or cross on it.
void Badge(QPainter& p, QPointF centre, double radius, const QColor& colour, char sign) {
    // The white ring around the coloured disc keeps the badge readable where it overlaps another
    // drawing. The sign's stroke and arm length scale with the radius: radius 16 gives a 6.08-wide
    // stroke with arms reaching 8.32 either side of the centre. '+' gets both bars, '-' only the
    // horizontal one and 'x' the two diagonals. Any other character leaves a plain disc.
    p.setPen(Stroke(Qt::white, 3));
    p.setBrush(colour);
    p.drawEllipse(centre, radius, radius);
    p.setPen(Stroke(Qt::white, radius * 0.38));
    const double a = radius * 0.52;
    if (sign == '+' || sign == '-') {
        p.drawLine(QPointF(centre.x() - a, centre.y()), QPointF(centre.x() + a, centre.y()));
    }
    if (sign == '+') {
        p.drawLine(QPointF(centre.x(), centre.y() - a), QPointF(centre.x(), centre.y() + a));
    }
    if (sign == 'x') {
        p.drawLine(centre + QPointF(-a, -a), centre + QPointF(a, a));
        p.drawLine(centre + QPointF(-a, a), centre + QPointF(a, -a));
    }
}

// A filled triangle pointing in direction (dx, dy).
void Arrowhead(QPainter& p, QPointF tip, double dx, double dy, double size, const QColor& colour) {
    // (dx, dy) is taken as a unit vector. back lies size units behind the tip, and side is the
    // perpendicular (-dy, dx) scaled to 0.6 size, so the base is 1.2 size wide. With tip (6, 32),
    // direction (-1, 0) and size 26, the corners are (6, 32), (32, 16.4) and (32, 47.6).
    const QPointF back(tip.x() - dx * size, tip.y() - dy * size);
    const QPointF side(-dy * size * 0.6, dx * size * 0.6);
    QPolygonF tri({tip, back + side, back - side});
    p.setPen(Stroke(colour, 2));
    p.setBrush(colour);
    p.drawPolygon(tri);
}

// The direction is normalised by the length, so from and to must differ. The shaft stops 2 widths
// before the tip so its round cap stays inside the head, which is 3 widths long. With width 8 from
// (32, 58) to (32, 4), the shaft ends at y 20 and the head's base sits at y 28.
void Arrow(QPainter& p, QPointF from, QPointF to, const QColor& colour, double width = 7) {
    const double len = std::hypot(to.x() - from.x(), to.y() - from.y());
    const double dx = (to.x() - from.x()) / len, dy = (to.y() - from.y()) / len;
    p.setPen(Stroke(colour, width));
    p.drawLine(from, QPointF(to.x() - dx * width * 2, to.y() - dy * width * 2));
    Arrowhead(p, to, dx, dy, width * 3, colour);
}

// The list of views with an arrow that moves an entry down (later) or up (earlier).
void ListMove(QPainter& p, bool later) {
    // The four grey entries lie at y 16, 27, 38 and 49. The blue line repaints the top entry when
    // later is true and the bottom one otherwise. The arrow then runs downward from it (8 to 58)
    // or upward (56 to 6).
    p.setPen(Stroke(kFrame, 3));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 6, 30, 52));
    p.setPen(Stroke(QColor(170, 175, 185), 4));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(12, 16 + i * 11), QPointF(30, 16 + i * 11));
    p.setPen(Stroke(kBlue, 4));
    const double y = later ? 16 : 49;
    p.drawLine(QPointF(12, y), QPointF(30, y));
    if (later) {
        Arrow(p, QPointF(49, 8), QPointF(49, 58), kBlue, 6);
    } else {
        Arrow(p, QPointF(49, 56), QPointF(49, 6), kBlue, 6);
    }
}

// The small top rectangle is drawn with the body's brush. It starts 6 above the body and is 7
// tall, so it overlaps the body by one unit. The lens radius is 32% of the body height, so for a
// 36-tall body it is 11.52.
void Camera(QPainter& p, QRectF r) {
    p.setPen(Stroke(kInk, 3));
    p.setBrush(QColor(70, 76, 90));
    p.drawRoundedRect(r, 6, 6);
    p.drawRect(QRectF(r.left() + r.width() * 0.15, r.top() - 6, r.width() * 0.25, 7));
    p.setBrush(QColor(120, 180, 240));
    p.setPen(Stroke(QColor(220, 225, 235), 3));
    const double rad = r.height() * 0.32;
    p.drawEllipse(r.center(), rad, rad);
}

// A circular arrow turning clockwise or anticlockwise.
void Turn(QPainter& p, bool clockwise) {
    // The arc starts at 200 degrees, left of centre and slightly below it. It sweeps 250 degrees:
    // clockwise it ends at -50 degrees, anticlockwise at 450, which is the top.
    const QRectF box(12, 12, 40, 40);
    p.setPen(Stroke(kInk, 6));
    p.setBrush(Qt::NoBrush);
    // Qt angles: counter-clockwise in 1/16 degree, 0 at three o'clock.
    p.drawArc(box, 200 * 16, clockwise ? -250 * 16 : 250 * 16);
    // The end angle is converted to radians for the tip. The sine is subtracted because screen y
    // grows downwards while Qt angles turn counter-clockwise. Clockwise gives -50 degrees, so the
    // tip is (44.86, 47.32).
    const double end = (clockwise ? 200 - 250 : 200 + 250) * M_PI / 180.0;
    const QPointF tip(32 + 20 * std::cos(end), 32 - 20 * std::sin(end));
    // Tangent of the arc at its end, in the turning direction (y grows downwards).
    double tx = -std::sin(end), ty = -std::cos(end);
    // The anticlockwise tangent is (-sin, -cos), and clockwise reverses it. At -50 degrees that is
    // (-0.766, 0.643), which points down and to the left along the arc's path.
    if (clockwise) {
        tx = -tx;
        ty = -ty;
    }
    // The tip is pushed 8 past the arc end, so the 16-long head straddles the end of the stroke
    // and covers its cap.
    Arrowhead(p, tip + QPointF(tx * 8, ty * 8), tx, ty, 16, kInk);
}

void Magnifier(QPainter& p, char sign) {
    // The handle is drawn first. The lens disc drawn after it covers the handle's rounded inner
    // end.
    p.setPen(Stroke(kInk, 7));
    p.drawLine(QPointF(40, 40), QPointF(56, 56));
    p.setPen(Stroke(kInk, 4));
    p.setBrush(QColor(220, 235, 250));
    p.drawEllipse(QPointF(26, 26), 18, 18);
    p.setPen(Stroke(kBlue, 6));
    p.drawLine(QPointF(17, 26), QPointF(35, 26));
    // The horizontal bar is always drawn, so any sign other than '+' gives the minus picture.
    if (sign == '+')
        p.drawLine(QPointF(26, 17), QPointF(26, 35));
}

// Contrast: a half black, half white disc; brightness: a sun. Both with a sign.
void Contrast(QPainter& p, char sign) {
    // The pie uses the disc's own bounding box (6, 12, 40, 40). Starting at 90 degrees and
    // sweeping 180 counter-clockwise, it darkens the left half. The badge is green only for '+'
    // and red for anything else.
    p.setPen(Stroke(kInk, 3));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(26, 32), 20, 20);
    p.setBrush(kInk);
    p.drawPie(QRectF(6, 12, 40, 40), 90 * 16, 180 * 16);
    Badge(p, QPointF(48, 46), 14, sign == '+' ? kGreen : kRed, sign);
}

void Sun(QPainter& p, char sign) {
    const QPointF c(26, 30);
    p.setPen(Stroke(QColor(230, 150, 0), 4));
    // Eight rays every 45 degrees run from radius 17 to 24. The 12-radius disc drawn after them
    // leaves a gap of 5 to the rays' start.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        p.drawLine(c + QPointF(17 * std::cos(a), 17 * std::sin(a)),
                   c + QPointF(24 * std::cos(a), 24 * std::sin(a)));
    }
    p.setBrush(QColor(255, 200, 30));
    p.drawEllipse(c, 12, 12);
    Badge(p, QPointF(48, 46), 14, sign == '+' ? kGreen : kRed, sign);
}

// A picture standing in depth: a photograph drawn as a sheared card, the sign
// of a composer layer.
void Layer(QPainter& p, QRectF r) {
    // save and restore keep the transform from reaching later drawings. Composed, the transforms
    // map a point (x, y) to (x, y + 0.18 w - 0.18 x) before offsetting by r's corner. The card's
    // right edge therefore keeps r.top(), while its left edge drops by 0.18 of the width. A
    // 40-wide card drops 7.2, which reaches below r.
    p.save();
    p.translate(r.left(), r.top());
    p.shear(0, -0.18);
    p.translate(0, r.width() * 0.18);
    Photo(p, QRectF(0, 0, r.width(), r.height()));
    p.restore();
}

// A check board, the sign of transparent texels.
void Checks(QPainter& p, QRectF r, double cell) {
    p.setPen(Qt::NoPen);
    // The loops run until the cells cover r. std::min trims the last row and column so the board
    // never spills past r. The top-left cell is white, and cells alternate by the parity of i + j.
    // For (4, 40, 56, 20) with cell 7 there are 8 full columns and 3 rows, the last one 6 tall.
    for (int j = 0; j * cell < r.height(); ++j)
        for (int i = 0; i * cell < r.width(); ++i) {
            p.setBrush((i + j) % 2 ? QColor(200, 200, 205) : Qt::white);
            p.drawRect(QRectF(r.left() + i * cell, r.top() + j * cell,
                              std::min(cell, r.width() - i * cell),
                              std::min(cell, r.height() - j * cell)));
        }
}

// A dashed selection outline ("marching ants").
void Marquee(QPainter& p, QRectF r) {
    // A plain QPen keeps Qt's default caps on the dashes. Having no brush leaves whatever is under
    // the outline visible.
    QPen pen(kInk, 3, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
}

void Floppy(QPainter& p, QRectF r) {
    // The white shutter sits on the top edge, 20% in, 55% wide and 38% tall. The pale label fills
    // the lower 40%, inset 15% on each side.
    p.setPen(Stroke(kInk, 3));
    p.setBrush(kBlue);
    p.drawRoundedRect(r, 3, 3);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(r.left() + r.width() * 0.2, r.top(), r.width() * 0.55, r.height() * 0.38));
    p.setBrush(QColor(220, 225, 235));
    p.drawRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.6, r.width() * 0.7,
                      r.height() * 0.4));
}

// name becomes the file name bitmaps/<name>.png. draw paints in 64 x 64 canvas units on a painter
// prepared by its caller.
struct Picture {
    const char* name;
    std::function<void(QPainter&)> draw;
};

// main gives each entry its own painter and transparent canvas, so pens, brushes and opacity set
// inside one lambda do not carry into the next. Entry 0 is also drawn inside StartPicture, so
// moving it changes the start picture.
const Picture kButtons[] = {
    {"IDB_ADD_IMAGE",
     [](QPainter& p) {
         Photo(p, QRectF(4, 10, 42, 34));
         Badge(p, QPointF(44, 44), 16, kGreen, '+');
     }},
    {"IDB_DEL_IMAGE",
     [](QPainter& p) {
         Photo(p, QRectF(4, 10, 42, 34));
         Badge(p, QPointF(44, 44), 16, kRed, '-');
     }},
    {"IDB_UP_IMAGE", [](QPainter& p) { ListMove(p, true); }},
    {"IDB_DOWN_IMAGE", [](QPainter& p) { ListMove(p, false); }},
    {"IDB_DEL_ALL",
     [](QPainter& p) {
         Photo(p, QRectF(14, 4, 36, 28));
         Photo(p, QRectF(8, 12, 36, 28));
         Photo(p, QRectF(2, 20, 36, 28));
         Badge(p, QPointF(46, 46), 16, kRed, 'x');
     }},
    {"IDB_3D",
     [](QPainter& p) {
         // setPixelSize overrides the point size passed to the constructor. The cyan copy sits 2
         // units right of and below the red copy, and the red copy is drawn on top.
         QFont f("DejaVu Sans", 26, QFont::Black);
         f.setPixelSize(30);
         p.setFont(f);
         p.setPen(QColor(0, 170, 200));
         p.drawText(QRectF(2, 2, 64, 64), Qt::AlignCenter, "3D");
         p.setPen(kRed);
         p.drawText(QRectF(-2, 0, 64, 64), Qt::AlignCenter, "3D");
     }},
    {"IDB_WEBCAM", [](QPainter& p) { Camera(p, QRectF(6, 18, 52, 36)); }},
    {"IDB_CAPTURE",
     [](QPainter& p) {
         Camera(p, QRectF(4, 18, 44, 32));
         Badge(p, QPointF(48, 46), 14, kGreen, '+');
     }},
    {"IDB_PREV_MODE",
     [](QPainter& p) {
         // Each head is 26 long, so the first spans x 6 to 32 and the second 30 to 56, overlapping
         // by 2.
         Arrowhead(p, QPointF(6, 32), -1, 0, 26, kBlue);
         Arrowhead(p, QPointF(30, 32), -1, 0, 26, kBlue);
     }},
    {"IDB_NEXT_MODE",
     [](QPainter& p) {
         Arrowhead(p, QPointF(34, 32), 1, 0, 26, kGreen);
         Arrowhead(p, QPointF(58, 32), 1, 0, 26, kGreen);
     }},
    {"IDB_SAVE_PROJECT",
     [](QPainter& p) {
         p.setPen(Stroke(kInk, 3));
         p.setBrush(kBlue);
         p.drawRoundedRect(QRectF(8, 8, 48, 48), 4, 4);
         p.setBrush(Qt::white);
         p.drawRect(QRectF(18, 8, 28, 18));
         p.setBrush(QColor(220, 225, 235));
         p.drawRect(QRectF(16, 36, 32, 20));
     }},
    {"IDB_SHIFT",
     [](QPainter& p) {
         // A picture slid sideways with what leaves on the right coming back on the left.
         Photo(p, QRectF(6, 14, 52, 30));
         Arrow(p, QPointF(10, 54), QPointF(56, 54), kBlue, 5);
     }},
    {"IDB_TILE_APPLY",
     [](QPainter& p) {
         Photo(p, QRectF(4, 8, 27, 22));
         Photo(p, QRectF(33, 8, 27, 22));
         Photo(p, QRectF(4, 34, 27, 22));
         Photo(p, QRectF(33, 34, 27, 22));
     }},
    {"IDB_ROTATE_RIGHT", [](QPainter& p) { Turn(p, true); }},
    {"IDB_ROTATE_LEFT", [](QPainter& p) { Turn(p, false); }},
    {"IDB_MOVE_UP", [](QPainter& p) { Arrow(p, QPointF(32, 58), QPointF(32, 4), kInk, 8); }},
    {"IDB_MOVE_DOWN", [](QPainter& p) { Arrow(p, QPointF(32, 6), QPointF(32, 60), kInk, 8); }},
    {"IDB_MOVE_LEFT", [](QPainter& p) { Arrow(p, QPointF(58, 32), QPointF(4, 32), kInk, 8); }},
    {"IDB_MOVE_RIGHT", [](QPainter& p) { Arrow(p, QPointF(6, 32), QPointF(60, 32), kInk, 8); }},
    {"IDB_MOVE_RESET",
     [](QPainter& p) {
         p.setPen(Stroke(kRed, 6));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QPointF(32, 32), 20, 20);
         p.setBrush(kRed);
         p.drawEllipse(QPointF(32, 32), 5, 5);
     }},
    {"IDB_PREV_IMAGE",
     [](QPainter& p) {
         Photo(p, QRectF(22, 14, 38, 36));
         Arrowhead(p, QPointF(4, 32), -1, 0, 22, kBlue);
     }},
    {"IDB_NEXT_IMAGE",
     [](QPainter& p) {
         Photo(p, QRectF(4, 14, 38, 36));
         Arrowhead(p, QPointF(60, 32), 1, 0, 22, kBlue);
     }},
    {"IDB_TRANSP",
     [](QPainter& p) {
         p.setPen(Stroke(kInk, 3));
         // The partial alphas (200 and 140) let the blue square show through where the orange one
         // covers it.
         p.setBrush(QColor(40, 110, 210, 200));
         p.drawRect(QRectF(6, 8, 34, 34));
         p.setBrush(QColor(230, 160, 20, 140));
         p.drawRect(QRectF(24, 22, 34, 34));
     }},
    {"IDB_ANAGLYPH",
     [](QPainter& p) {
         // Red/cyan glasses.
         p.setPen(Stroke(kInk, 4));
         // The bridge is drawn before the lenses so their fills cover its ends. The 4-wide ink pen
         // also outlines both lenses.
         p.drawLine(QPointF(28, 30), QPointF(36, 30));
         p.setBrush(QColor(230, 30, 30));
         p.drawRoundedRect(QRectF(4, 20, 24, 22), 6, 6);
         p.setBrush(QColor(0, 200, 220));
         p.drawRoundedRect(QRectF(36, 20, 24, 22), 6, 6);
     }},
    {"IDB_ZOOM_UP", [](QPainter& p) { Magnifier(p, '+'); }},
    {"IDB_ZOOM_DOWN", [](QPainter& p) { Magnifier(p, '-'); }},
    {"IDB_CONT_MIN", [](QPainter& p) { Contrast(p, '-'); }},
    {"IDB_CONT_PLUS", [](QPainter& p) { Contrast(p, '+'); }},
    {"IDB_LUM_MIN", [](QPainter& p) { Sun(p, '-'); }},
    {"IDB_LUM_PLUS", [](QPainter& p) { Sun(p, '+'); }},
    // The composer's buttons.
    {"IDB_3D_IMG_ADD",
     [](QPainter& p) {
         // The sheared card reaches 7.2 below its rectangle on the left, under the badge.
         Layer(p, QRectF(4, 10, 40, 34));
         Badge(p, QPointF(46, 46), 15, kGreen, '+');
     }},
    {"IDB_3D_IMG_DEL",
     [](QPainter& p) {
         Layer(p, QRectF(4, 10, 40, 34));
         Badge(p, QPointF(46, 46), 15, kRed, '-');
     }},
    {"IDB_3D_IMG_DEL_ALL",
     [](QPainter& p) {
         // Later calls paint over earlier ones, so the cards are listed from the back to the
         // front.
         Layer(p, QRectF(16, 2, 34, 28));
         Layer(p, QRectF(9, 11, 34, 28));
         Layer(p, QRectF(2, 20, 34, 28));
         Badge(p, QPointF(47, 47), 15, kRed, 'x');
     }},
    {"IDB_3D_IMG_SAVE",
     [](QPainter& p) {
         Layer(p, QRectF(4, 6, 38, 32));
         Floppy(p, QRectF(32, 30, 28, 28));
     }},
    {"IDB_3D_RELOAD",
     [](QPainter& p) {
         Layer(p, QRectF(4, 6, 36, 30));
         // Scaling by 0.65 maps Turn's 40-unit box at (12, 12) to a 26-unit box spanning 29.8 to
         // 55.8 on both axes.
         p.save();
         p.translate(22, 22);
         p.scale(0.65, 0.65);
         Turn(p, true);
         p.restore();
     }},
    {"IDB_CLONE",
     [](QPainter& p) {
         Layer(p, QRectF(4, 6, 34, 28));
         // Opacity stays on the painter for every later call, so it is reset before the arrow to
         // keep the arrow opaque.
         p.setOpacity(0.75);
         Layer(p, QRectF(24, 24, 34, 28));
         p.setOpacity(1);
         Arrow(p, QPointF(14, 46), QPointF(24, 58), kBlue, 4);
     }},
    {"IDB_3D_MODE_IMG", [](QPainter& p) { Photo(p, QRectF(6, 10, 52, 44)); }},
    {"IDB_3D_MODE_2D",
     [](QPainter& p) {
         // The plan from above: layer bars in front of a camera cone.
         p.setPen(Stroke(kFrame, 2));
         p.setBrush(QColor(235, 238, 242));
         p.drawRect(QRectF(4, 4, 56, 56));
         p.setPen(Stroke(QColor(230, 150, 0), 2));
         p.setBrush(QColor(250, 210, 120, 120));
         p.drawPolygon(QPolygonF({QPointF(32, 56), QPointF(8, 10), QPointF(56, 10)}));
         p.setPen(Stroke(kBlue, 5));
         p.drawLine(QPointF(16, 20), QPointF(34, 20));
         p.setPen(Stroke(kRed, 5));
         p.drawLine(QPointF(28, 34), QPointF(46, 34));
         p.setPen(Stroke(kInk, 3));
         p.setBrush(kInk);
         p.drawEllipse(QPointF(32, 54), 4, 4);
     }},
    {"IDB_3D_MODE_3D",
     [](QPainter& p) {
         // Layers one behind the other in perspective.
         auto card = [&](double x, double y, double w, double h, const QColor& c) {
             p.setPen(Stroke(kFrame, 2));
             p.setBrush(c);
             p.drawPolygon(QPolygonF({QPointF(x, y + h * 0.2), QPointF(x + w, y),
                                      QPointF(x + w, y + h), QPointF(x, y + h * 0.9)}));
         };
         card(30, 6, 28, 30, QColor(150, 200, 245));
         card(18, 16, 28, 32, QColor(90, 160, 80));
         card(4, 26, 30, 34, QColor(250, 200, 40));
     }},
    {"IDB_3D_CLIC",
     [](QPainter& p) {
         Camera(p, QRectF(4, 20, 44, 32));
         // A flash: the frame is taken.
         p.setPen(Stroke(QColor(200, 140, 0), 2));
         p.setBrush(QColor(255, 210, 40));
         p.drawPolygon(QPolygonF({QPointF(50, 4), QPointF(40, 26), QPointF(50, 24), QPointF(44, 44),
                                  QPointF(60, 18), QPointF(50, 20)}));
     }},
    {"IDB_3D_PICK",
     [](QPainter& p) {
         // An eyedropper.
         p.setPen(Stroke(kInk, 3));
         p.setBrush(QColor(220, 235, 250));
         p.drawPolygon(QPolygonF(
             {QPointF(8, 56), QPointF(8, 48), QPointF(34, 22), QPointF(42, 30), QPointF(16, 56)}));
         p.setBrush(kInk);
         p.drawPolygon(
             QPolygonF({QPointF(30, 18), QPointF(46, 34), QPointF(52, 28), QPointF(36, 12)}));
         p.drawEllipse(QPointF(50, 14), 9, 9);
         p.setPen(Qt::NoPen);
         p.setBrush(kRed);
         p.drawEllipse(QPointF(9, 55), 4, 4);
     }},
    {"IDB_3D_GOMME",
     [](QPainter& p) {
         // An eraser over a check board.
         Checks(p, QRectF(4, 40, 56, 20), 7);
         p.save();
         // The rotation turns about (32, 30). The pink and blue halves meet at local x = 2.
         p.translate(32, 30);
         p.rotate(-35);
         p.setPen(Stroke(kInk, 3));
         p.setBrush(QColor(240, 120, 140));
         p.drawRoundedRect(QRectF(-24, -10, 26, 20), 3, 3);
         p.setBrush(QColor(90, 130, 220));
         p.drawRoundedRect(QRectF(2, -10, 22, 20), 3, 3);
         p.restore();
     }},
    {"IDB_3D_PEN",
     [](QPainter& p) {
         p.save();
         // The pencil is drawn pointing down in local units, then turned 45 degrees about the
         // canvas centre. The body, the wood cone and the dark lead each overlap at y 12 and y 21.
         p.translate(32, 32);
         p.rotate(45);
         p.setPen(Stroke(kInk, 3));
         p.setBrush(QColor(250, 200, 40));
         p.drawRect(QRectF(-6, -26, 12, 38));
         p.setBrush(QColor(240, 210, 170));
         p.drawPolygon(QPolygonF({QPointF(-6, 12), QPointF(6, 12), QPointF(0, 26)}));
         p.setBrush(kInk);
         p.drawPolygon(QPolygonF({QPointF(-2, 21), QPointF(2, 21), QPointF(0, 26)}));
         p.restore();
     }},
    {"IDB_3D_PAINT",
     [](QPainter& p) {
         // A paint bucket pouring into a selection.
         Marquee(p, QRectF(30, 34, 28, 24));
         // The blue fill sits 2 inside the dashed outline so the dashes stay visible.
         p.setPen(Qt::NoPen);
         p.setBrush(kBlue);
         p.drawRect(QRectF(32, 36, 24, 20));
         p.save();
         p.translate(22, 24);
         p.rotate(-30);
         p.setPen(Stroke(kInk, 3));
         p.setBrush(QColor(220, 225, 235));
         p.drawRect(QRectF(-14, -12, 28, 26));
         p.setBrush(kBlue);
         p.drawEllipse(QRectF(-14, -18, 28, 10));
         p.restore();
     }},
    {"IDB_3D_INVERT",
     [](QPainter& p) {
         // Inside and outside of a selection swapped.
         p.setPen(Qt::NoPen);
         // The blue field and white disc are drawn first, then dashed outlines around both the
         // square and the circle.
         p.setBrush(kBlue);
         p.drawRect(QRectF(4, 4, 56, 56));
         p.setBrush(Qt::white);
         p.drawEllipse(QPointF(32, 32), 16, 16);
         Marquee(p, QRectF(4, 4, 56, 56));
         p.setPen(QPen(kInk, 3, Qt::DashLine));
         p.setBrush(Qt::NoBrush);
         p.drawEllipse(QPointF(32, 32), 16, 16);
     }},
    {"IDB_3D_REMOVE",
     [](QPainter& p) {
         // The selection made transparent.
         p.setPen(Qt::NoPen);
         // The green field is painted first. The check board then replaces the 32-unit square
         // under the dashed outline.
         p.setBrush(QColor(90, 160, 80));
         p.drawRect(QRectF(4, 4, 56, 56));
         Checks(p, QRectF(16, 16, 32, 32), 8);
         Marquee(p, QRectF(16, 16, 32, 32));
     }},
    {"IDB_3D_REVERSE",
     [](QPainter& p) {
         // A shape and its mirror image about a vertical axis.
         p.setPen(Stroke(kInk, 2));
         p.setBrush(kBlue);
         p.drawPolygon(QPolygonF({QPointF(28, 10), QPointF(28, 54), QPointF(6, 54)}));
         p.setBrush(QColor(150, 200, 245));
         p.drawPolygon(QPolygonF({QPointF(36, 10), QPointF(36, 54), QPointF(58, 54)}));
         p.setPen(QPen(kRed, 3, Qt::DashLine));
         p.drawLine(QPointF(32, 4), QPointF(32, 60));
     }},
    {"IDB_3D_ROTATE",
     [](QPainter& p) {
         // A picture turned a quarter about its diagonal.
         Photo(p, QRectF(6, 20, 30, 38));
         p.save();
         p.translate(36, 2);
         // A scale of 0.42 maps Turn's box to about 16.8 units, spanning roughly x 41 to 58 and y
         // 7 to 24, beside the photograph.
         p.scale(0.42, 0.42);
         Turn(p, true);
         p.restore();
     }},
};

// Lenticular stripes under a lens arc: the program's icon.
QImage Icon(int size) {
    // The premultiplied ARGB image is cleared to transparent so the corners outside the rounded
    // card stay empty. The scale lets every size reuse 64-unit coordinates: size 16 scales by
    // 0.25. The clip keeps the strips and the shine inside the card.
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    QPainterPath card;
    card.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.setClipPath(card);
    const QColor strips[] = {QColor(230, 40, 40), QColor(250, 170, 30), QColor(40, 180, 90),
                             QColor(40, 120, 220)};
    // Sixteen strips of 3.75 cover exactly 60 units, cycling through the 4 colours. Each 15-wide
    // lens arc drawn next therefore sits over one full set of colours.
    for (int i = 0; i < 16; ++i) {
        p.fillRect(QRectF(2 + i * 3.75, 2, 3.75, 60), strips[i % 4]);
    }
    // The lenses: white arcs across the top of the strips.
    p.setPen(Stroke(QColor(255, 255, 255, 220), 2.5));
    for (int i = 0; i < 4; ++i) {
        p.drawArc(QRectF(2 + i * 15, 4, 15, 14), 0, 180 * 16);
    }
    // The gradient runs over the full 64 units but fills only y 2 to 32. The shine therefore fades
    // from alpha 90 at the top to about 45 at its lower edge.
    QLinearGradient shine(0, 0, 0, 64);
    shine.setColorAt(0, QColor(255, 255, 255, 90));
    shine.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(QRectF(2, 2, 60, 30), shine);
    // Clipping is turned off before the outline so the 2-wide border is drawn on both sides of the
    // card's edge.
    p.setClipping(false);
    p.setPen(Stroke(QColor(30, 30, 40), 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
    return img;
}

// 474 x 387; the window shows its top-left 470 x 380 pixels.
QImage StartPicture() {
    // RGB32 has no alpha, so the gradient fill must cover every pixel first.
    QImage img(474, 387, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient bg(0, 0, 0, 387);
    bg.setColorAt(0, QColor(36, 44, 64));
    bg.setColorAt(1, QColor(14, 18, 28));
    p.fillRect(img.rect(), bg);
    // Faint lenticular strips across the picture.
    const QColor strips[] = {QColor(230, 40, 40, 28), QColor(250, 170, 30, 28),
                             QColor(40, 180, 90, 28), QColor(40, 120, 220, 28)};
    // The 6-wide strips at alpha 28 cycle through the colours. The last strip starts at x 468 and
    // reaches the right edge at 474.
    for (int x = 0; x < 474; x += 6)
        p.fillRect(QRectF(x, 0, 6, 387), strips[(x / 6) % 4]);

    // The 128-pixel icon is drawn into a 64 x 64 rectangle whose centre, x 235, is half of the 470
    // visible pixels.
    p.drawImage(QRectF(203, 40, 64, 64), Icon(128));

    QFont title("DejaVu Sans");
    title.setPixelSize(58);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The text boxes are 470 wide so the centring uses the visible width, not the full 474.
    p.drawText(QRectF(0, 112, 470, 70), Qt::AlignHCenter | Qt::AlignVCenter, "Pelorin");

    QFont sub("DejaVu Sans");
    sub.setPixelSize(16);
    p.setFont(sub);
    p.setPen(QColor(190, 200, 220));
    p.drawText(QRectF(0, 182, 470, 24), Qt::AlignHCenter, "lenticular pictures from your views");

    // The hint: a drawing of the "+" button and the words beside it.
    QFont hint("DejaVu Sans");
    hint.setPixelSize(20);
    hint.setBold(true);
    p.setFont(hint);
    const QRectF button(110, 250, 44, 40);
    p.setPen(Stroke(QColor(230, 230, 235), 2));
    p.setBrush(QColor(200, 200, 210));
    p.drawRoundedRect(button, 5, 5);
    p.save();
    // Scaling by 40/64 = 0.625 fits the 64 canvas into 40 x 40. The 2-unit shift centres it in the
    // 44-wide button. save and restore keep the scale and the drawing's pens off the text that
    // follows.
    p.translate(button.left() + 2, button.top());
    p.scale(40.0 / kCanvas, 40.0 / kCanvas);
    kButtons[0].draw(p);
    p.restore();
    p.setPen(QColor(255, 220, 90));
    p.drawText(QRectF(166, 250, 300, 40), Qt::AlignLeft | Qt::AlignVCenter, "Press + to add views");
    p.setFont(sub);
    p.setPen(QColor(170, 180, 200));
    p.drawText(QRectF(0, 306, 470, 24), Qt::AlignHCenter,
               "then step on with the green arrows below");
    return img;
}

// The icon drawn afresh at each size of the hicolor theme (not scaled down
// from a large one, which blurs the thin lens arcs).
bool SaveThemeIcons(const QDir& icons) {
    // Each size is drawn fresh by Icon. mkpath creates the nested folders, and its result is not
    // checked; a folder that cannot be made shows up as a failed save.
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QString("hicolor/%1x%1/apps").arg(size);
        icons.mkpath(folder);
        if (!Icon(size).save(icons.filePath(folder + "/org.pelorin.Pelorin.png"))) {
            std::fprintf(stderr, "cannot write the %d pixel icon\n", size);
            // The loop stops at the first failure. Sizes already written stay on disk.
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // QFont and text drawing need a QGuiApplication to exist before any painting.
    QGuiApplication app(argc, argv);
    // Without a first argument, the output goes under the current directory.
    const QDir root(argc > 1 ? argv[1] : ".");
    root.mkpath("bitmaps");
    root.mkpath("artwork");
    const QDir out(root.filePath("bitmaps"));
    const QDir art(root.filePath("artwork"));
    for (const Picture& pic : kButtons) {
        // Each button gets a fresh transparent canvas with antialiasing on. The painter is ended
        // before saving so the image is no longer being painted on.
        QImage img(kCanvas, kCanvas, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        pic.draw(p);
        p.end();
        // The first file that cannot be written ends the run with status 1. Files already written
        // are kept.
        if (!img.save(out.filePath(QString(pic.name) + ".png"))) {
            std::fprintf(stderr, "cannot write %s\n", pic.name);
            return 1;
        }
    }
    // Because of the short-circuit, a failed icon means the start picture is not attempted.
    if (!Icon(256).save(art.filePath("icon.png")) ||
        !StartPicture().save(art.filePath("start.png"))) {
        std::fprintf(stderr, "cannot write the icon or the start picture\n");
        return 1;
    }
    // Theme icons are written only when a second argument is given. If they fail, the exit status
    // is 1.
    return argc > 2 && !SaveThemeIcons(QDir(argv[2])) ? 1 : 0;
}
