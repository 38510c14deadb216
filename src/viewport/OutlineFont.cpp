/*
 * Builds 128 OpenGL display lists, one per character code, each drawing a 3D glyph of the
 * requested font. A glyph is a front face at z = 0, a back face at z = -depth and side walls
 * between them. Qt supplies each glyph's outline, which is converted to ems with y pointing up and
 * then split into closed rings. GLU's tessellator fills the faces through callbacks that forward
 * straight to glBegin, glVertex and glEnd, so the triangles are recorded into the list being
 * compiled. Each list ends by translating along x by the glyph's advance, so calling the lists one
 * after another sets a line of text.
 */
#include "OutlineFont.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QRawFont>
#include <QTransform>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "GlHeaders.h"

namespace pelorin {

namespace {

// Outlines are taken at this size in pixels and scaled down to one unit per em:
// large enough that curves are flattened into many short segments.
constexpr double kEmPixels = 128.0;
// The list for code c is base + c.
constexpr int kCodes = 128;

using Ring = std::vector<QPointF>;  // one closed contour, y up, in ems

// One glyph: its contours for the faces and walls, its path for side tests, its fill rule and its
// advance in ems.
struct Glyph {
    std::vector<Ring> rings;
    QPainterPath path;  // the same outline, for inside tests
    bool windingFill = true;
    double advance = 0;
};

// Vertices handed to the tessellator must live until the polygon ends.
struct Tessellation {
    // A deque keeps element addresses stable across push_back; the tessellator holds raw pointers
    // to them until gluTessEndPolygon.
    std::deque<std::array<GLdouble, 3>> vertices;
    GLdouble z = 0;
};

void GLAPIENTRY OnBegin(GLenum mode) {
    glBegin(mode);
}
void GLAPIENTRY OnEnd() {
    glEnd();
}
void GLAPIENTRY OnVertex(void* vertex) {
    glVertex3dv(static_cast<const GLdouble*>(vertex));
}
// Tessellation errors are ignored; whatever was emitted stays in the list.
void GLAPIENTRY OnError(GLenum) {}
// Intersections found by the tessellator become new vertices on the same face plane, owned by the
// same deque.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* t = static_cast<Tessellation*>(data);
    t->vertices.push_back({coords[0], coords[1], t->z});
    *out = t->vertices.back().data();
}

Glyph OutlineOf(const QRawFont& raw, char16_t code, const FontRequest& request, bool slant) {
    Glyph glyph;
    const QList<quint32> indexes = raw.glyphIndexesForString(QString(QChar(code)));
    // A code that maps to no glyph, or to several, yields an empty glyph with advance 0.
    if (indexes.size() != 1)
        return glyph;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
    const double advancePx = advances.isEmpty() ? 0.0 : advances.first().x();
    // Glyph index 0 yields no outline, though an underline may still be added.
    QPainterPath path = indexes.first() ? raw.pathForGlyph(indexes.first()) : QPainterPath();
    if (request.underline && advancePx > 0) {
        QPainterPath line;
        const double thickness = std::max(1.0, static_cast<double>(raw.lineThickness()));
        line.addRect(QRectF(0, raw.underlinePosition(), advancePx, thickness));
        // The underline is a rectangle across the full advance, merged with the outline so the
        // faces and walls follow it.
        path = path.isEmpty() ? line : path.united(line);
    }
    // Qt counts y downwards; the lists count it upwards, one unit per em.
    QTransform toEms = QTransform::fromScale(1.0 / kEmPixels, -1.0 / kEmPixels);
    if (slant)  // no italic face installed: lean the upright one
        toEms = QTransform(1, 0, -0.2, 1, 0, 0) * toEms;
    glyph.path = toEms.map(path);
    glyph.windingFill = glyph.path.fillRule() == Qt::WindingFill;
    glyph.advance = advancePx / kEmPixels;
    for (const QPolygonF& polygon : glyph.path.toSubpathPolygons()) {
        Ring ring(polygon.begin(), polygon.end());
        // Qt closes each subpath by repeating its first point; that repeat is dropped so the walls
        // get no zero-length edge. Rings with fewer than three points are dropped.
        if (ring.size() > 1 && ring.front() == ring.back())
            ring.pop_back();
        if (ring.size() >= 3)
            glyph.rings.push_back(std::move(ring));
    }
    return glyph;
}

// Tessellates all rings of the glyph as one polygon at depth z, using the glyph's fill rule, so
// holes such as the inside of "o" stay empty.
void DrawFace(GLUtesselator* tess, const Glyph& glyph, double z, double normalZ) {
    Tessellation t;
    t.z = z;
    gluTessProperty(tess, GLU_TESS_WINDING_RULE,
                    glyph.windingFill ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
    // Setting the normal fixes the triangles' orientation, instead of leaving it to the
    // tessellator's own estimate.
    gluTessNormal(tess, 0, 0, normalZ);
    glNormal3d(0, 0, normalZ);
    gluTessBeginPolygon(tess, &t);
    for (const Ring& ring : glyph.rings) {
        gluTessBeginContour(tess);
        for (const QPointF& p : ring) {
            t.vertices.push_back({p.x(), p.y(), z});
            gluTessVertex(tess, t.vertices.back().data(), t.vertices.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
}

// The walls between front and back, each lit from the side the material is not.
void DrawWalls(const Glyph& glyph, double depth) {
    glBegin(GL_QUADS);
    for (const Ring& ring : glyph.rings) {
        for (size_t i = 0; i < ring.size(); ++i) {
            // The modulo joins the last point back to the first, closing the ring.
            const QPointF a = ring[i], b = ring[(i + 1) % ring.size()];
            const double dx = b.x() - a.x(), dy = b.y() - a.y();
            const double length = std::hypot(dx, dy);
            if (length == 0)
                continue;
            double nx = dy / length, ny = -dx / length;  // right of the direction of travel
            const QPointF mid = (a + b) / 2;
            // Example: for a counter-clockwise square with the edge (0,0) to (1,0), the right-hand
            // normal is (0,-1); the test point (0.5,-0.001) lies outside the glyph, so the normal
            // is kept and points outward.
            if (glyph.path.contains(mid + QPointF(nx, ny) * 1e-3)) {
                nx = -nx;
                ny = -ny;
            }
            glNormal3d(nx, ny, 0);
            glVertex3d(a.x(), a.y(), 0);
            glVertex3d(b.x(), b.y(), 0);
            glVertex3d(b.x(), b.y(), -depth);
            glVertex3d(a.x(), a.y(), -depth);
        }
    }
    glEnd();
}

}  // namespace

unsigned BuildOutlineFont(unsigned oldBase, const FontRequest& request) {
    // The old lists are deleted before new ones are made.
    if (oldBase)
        glDeleteLists(oldBase, kCodes);
    const GLuint base = glGenLists(kCodes);
    // 0 means no lists could be made; the caller gets 0.
    if (!base)
        return 0;
    QRawFont raw;
    bool slant = false;
    // Without a QGuiApplication, no font is loaded and every list stays empty.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font(QString::fromStdString(request.face));
        font.setPixelSize(static_cast<int>(kEmPixels));
        font.setBold(request.bold);
        font.setItalic(request.italic);
        font.setKerning(false);
        raw = QRawFont::fromFont(font, QFontDatabase::Latin);
        // A lean is added only when italic was asked for and the face found is upright.
        slant = request.italic && raw.isValid() && raw.style() == QFont::StyleNormal;
    }
    GLUtesselator* tess = gluNewTess();
    if (tess) {
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<_GLUfuncptr>(&OnBegin));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<_GLUfuncptr>(&OnEnd));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<_GLUfuncptr>(&OnVertex));
        gluTessCallback(tess, GLU_TESS_ERROR, reinterpret_cast<_GLUfuncptr>(&OnError));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    }
    const double depth = request.depth;
    for (int code = 0; code < kCodes; ++code) {
        glNewList(base + code, GL_COMPILE);
        // Control characters have no glyph and do not move the pen.
        if (raw.isValid() && tess && code >= 32 && code != 127) {
            const Glyph glyph = OutlineOf(raw, static_cast<char16_t>(code), request, slant);
            if (!glyph.rings.empty()) {
                DrawFace(tess, glyph, 0, 1);
                DrawFace(tess, glyph, -depth, -1);
                DrawWalls(glyph, depth);
            }
            // The translation is recorded in the list even when the glyph has no rings, so a space
            // still moves the pen.
            glTranslated(glyph.advance, 0, 0);
        }
        glEndList();
    }
    if (tess)
        gluDeleteTess(tess);
    return base;
}

}  // namespace pelorin
