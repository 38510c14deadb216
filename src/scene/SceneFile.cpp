// The scene file: writing the whole text at once, reading it line by line.
#include "SceneFile.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "AtomicFile.h"
#include "PathNames.h"
#include "TextLines.h"
#include "UserMessages.h"

namespace pelorin {

namespace {

using textfile::AppendInt;
using textfile::AppendReal;

// Reading splits the file at line breaks, so a CR or LF inside a written value would begin a new
// line and shift every line after it.
bool FitsOnOneLine(const std::string& s) {
    return s.find_first_of("\r\n") == std::string::npos;
}

// Writes "keyword x y z" with one space before each number, the form ReadValues scans back.
void AppendTriple(std::string& out, const char* keyword, const std::array<float, 3>& v) {
    out += keyword;
    for (float f : v) {
        out += ' ';
        AppendReal(out, f);
    }
    out += '\n';
}

void AppendIntLine(std::string& out, const char* keyword, int64_t v) {
    out += keyword;
    out += ' ';
    AppendInt(out, v);
    out += '\n';
}

void AppendRealLine(std::string& out, const char* keyword, double v) {
    out += keyword;
    out += ' ';
    AppendReal(out, v);
    out += '\n';
}

// A layer is text when it is neither image, clone nor sequence. Only such layers get the text and
// police lines, which is why a layer takes thirteen lines or eleven.
bool IsTextLayer(const SceneLayer& layer) {
    return !layer.isImage && !layer.isClone && !layer.isSequence;
}

// The clone line carries cloneSource; on reading, any value other than -1 makes the next name line
// a clone of that index.
void AppendLayer(std::string& out, const SceneLayer& layer) {
    AppendIntLine(out, "clone", layer.cloneSource);
    out += "name ";
    if (layer.isClone) {
        out += "2 " + layer.name;
    } else if (layer.isSequence) {
        // A sequence is written by sequencePath, because LoadImage sets name to whichever frame
        // was loaded last. The reader recognises a sequence by the "pip" ending of this path, not
        // by the kind code.
        out += "3 " + layer.sequencePath;
    } else {
        AppendInt(out, layer.isImage ? LAYER_IMAGE : LAYER_TEXT);
        out += ' ' + layer.name;
    }
    out += '\n';
    AppendIntLine(out, "Image", layer.isImage);
    AppendIntLine(out, "visible", layer.visible);
    AppendTriple(out, "pos", layer.position);
    AppendTriple(out, "rot", layer.rotation);
    AppendTriple(out, "sca", layer.scale);
    AppendIntLine(out, "transparency", layer.transparency);
    AppendRealLine(out, "brightness", layer.brightness);
    AppendRealLine(out, "contrast", layer.contrast);
    if (IsTextLayer(layer)) {
        out += "text " + layer.text + '\n';
        out += "police " + layer.police + '\n';
    }
    out += "color ";
    AppendInt(out, layer.colour.r);
    out += ' ';
    AppendInt(out, layer.colour.g);
    out += ' ';
    AppendInt(out, layer.colour.b);
    out += '\n';
}

// Checked before anything is written: the Title path, the ground path and each layer's four
// strings must be free of line breaks.
bool Representable(const LayerList& layers, const std::string& path, const SceneHeader& header) {
    if (!FitsOnOneLine(path) || !FitsOnOneLine(header.groundPath))
        return false;
    for (int i = 0; i < layers.Count(); ++i) {
        const SceneLayer& layer = *layers.GetLayer(i);
        for (const std::string* s : {&layer.name, &layer.sequencePath, &layer.text, &layer.police})
            if (!FitsOnOneLine(*s))
                return false;
    }
    return true;
}

// Up to N numbers of a property line; each one read and finite is stored.
template <class T, size_t N>
void ReadValues(std::string_view line, std::array<T, N>& into) {
    // The keyword is skipped and up to N numbers are read in order. The first one missing or not
    // finite stops the reading, and that one and every later one keep their old values. For
    // example, "pos 1 2 x" sets only x and y.
    textfile::Scanner scan(line);
    scan.SkipWord();
    for (T& value : into) {
        T v = value;
        bool read;
        if constexpr (std::is_same_v<T, float>)
            read = scan.Real(v) && std::isfinite(v);
        else
            read = scan.Int(v);
        if (!read)
            return;
        value = v;
    }
}

template <class T>
void ReadValue(std::string_view line, T& into) {
    // Seeded with the current value, so a line without a readable number leaves the field
    // unchanged.
    std::array<T, 1> v{into};
    ReadValues(line, v);
    into = v[0];
}

// One integer stored in a byte field, as the byte keeps it.
void ReadByte(std::string_view line, uint8_t& into) {
    // The integer is cut to the byte's range by the conversion to uint8_t: 257 is stored as 1 and
    // -1 as 255.
    std::array<int32_t, 1> v{into};
    ReadValues(line, v);
    into = static_cast<uint8_t>(v[0]);
}

void ReadHeaderLine(int lineNo, std::string_view line, const std::string& scenePath,
                    SceneHeader& header) {
    textfile::Scanner scan(line);
    scan.SkipWord();
    switch (lineNo) {
        case 2: {
            int32_t mode = header.cameraMode, distance = header.fixedPointDistance;
            if (scan.Int(mode)) {
                header.cameraMode = mode;
                if (scan.Int(distance))
                    header.fixedPointDistance = distance;
            }
            break;
        }
        case 3:
            ReadValue(line, header.imageCount);
            break;
        case 4:
            ReadValue(line, header.angle);
            break;
        case 5: {
            const std::string_view ground = textfile::FromSecondWord(line);
            // An empty value or a first word of "NULL" means no ground. Any other text is resolved
            // beside the scene file.
            header.groundPath = (ground.empty() || textfile::FirstWord(ground) == "NULL")
                                    ? std::string()
                                    : ResolveBeside(scenePath, std::string(ground));
            break;
        }
    }
}

// The reading of one file: the layer the property lines go to, and what the
// listener hears.
class SceneReader {
  public:
    // Holds references only: the layers, path and header must outlive the reader, as they do in
    // LoadScene.
    SceneReader(LayerList& layers, const std::string& path, SceneHeader& header,
                SceneLoadListener* listener)
        : m_layers(layers), m_path(path), m_header(header), m_listener(listener) {}

    SceneLoadStatus Read(std::FILE* file) {
        textfile::LineReader lines(file);
        int lineNo = 0;
        while (lines.Next()) {
            const std::string_view line = textfile::WithoutLineBreak(lines);
            if (++lineNo <= 5) {
                // The header is taken by position, whatever its keywords.
                if (lineNo > 1 && !lines.Truncated())
                    ReadHeaderLine(lineNo, line, m_path, m_header);
                continue;
            }
            const std::string_view keyword = textfile::FirstWord(line);
            // The first clone or name line closes the settings section. HeaderDone tells the
            // listener only once.
            if (keyword == "clone" || keyword == "name")
                HeaderDone();
            if (!m_headerDone) {
                if (!lines.Truncated())
                    ReadSetting(keyword, line);
            } else if (keyword == "clone") {
                int32_t k = m_pendingClone;
                ReadValue(line, k);
                m_pendingClone = k;
            } else if (keyword == "name") {
                // A layer that cannot be added stops the reading. The layers before it stay,
                // already completed by AddLayerFrom.
                if (!AddLayerFrom(line, lines.Truncated()))
                    return Finish(SceneLoadStatus::StoppedAtLayer);
            } else if (m_current >= 0 && !lines.Truncated()) {
                ReadProperty(keyword, line, *m_layers.GetLayer(m_current));
            }
        }
        // Finish also sends HeaderRead for a file that has no layer, and completes the last layer.
        return Finish(SceneLoadStatus::Loaded);
    }

  private:
    // The lines between the header and the first layer.
    void ReadSetting(std::string_view keyword, std::string_view line) {
        if (keyword == "Background") {
            // Seeded with -1, so a missing number fails the 0..255 test and the whole Background
            // line is ignored.
            std::array<int32_t, 3> rgb{-1, -1, -1};
            ReadValues(line, rgb);
            if (std::all_of(rgb.begin(), rgb.end(), [](int v) { return v >= 0 && v <= 255; })) {
                m_header.hasBackground = true;
                m_header.background = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                                       static_cast<uint8_t>(rgb[2])};
            }
        } else if (keyword == "CameraHeight") {
            int32_t height = -1;
            ReadValue(line, height);
            // A height outside 0..100, or none at all, leaves the header's value unchanged.
            if (height >= 0 && height <= 100)
                m_header.cameraHeight = height;
        }
    }

    void HeaderDone() {
        if (m_headerDone)
            return;
        m_headerDone = true;
        if (m_listener)
            m_listener->HeaderRead(m_header);
    }

    SceneLoadStatus Finish(SceneLoadStatus status) {
        // The header is announced before the last layer is completed, matching the order of the
        // file.
        HeaderDone();
        CompleteCurrent();
        return status;
    }

    // The layer's lines are read: the listener uploads it with its own look.
    void CompleteCurrent() {
        if (m_current < 0)
            return;
        if (m_listener)
            m_listener->LayerCompleted(m_current);
        m_current = -1;
    }

    bool AddLayerFrom(std::string_view line, bool truncated) {
        // The previous layer's property lines end here, so it is completed before the new one is
        // created.
        CompleteCurrent();
        // "name <kind> <name to the end of the line>"
        int32_t kind = -1;
        textfile::Scanner scan(line);
        scan.SkipWord();
        scan.Int(kind);
        const std::string name = NameAfterKind(line);
        // A picture layer whose file ends in "pip" is a sequence; a text
        // layer's text is its text, whatever its ending.
        const bool isPip =
            kind != LAYER_TEXT && name.size() >= 3 && name.compare(name.size() - 3, 3, "pip") == 0;
        const int before = m_layers.Count();
        std::string shortName;
        // The three branches are tried in order: a pending clone first, then a sequence, then the
        // kind read from the line.
        if (m_pendingClone != -1) {
            if (truncated || !m_layers.CloneLayer(m_pendingClone, shortName)) {
                ShowUserMessage("Unable to clone image");
                return false;
            }
        } else if (isPip) {
            int count = 0;
            if (truncated || m_layers.AddLayer(ResolveBeside(m_path, name), name, kTexelSide,
                                               kTexelSide, LAYER_SEQUENCE, {}, &count) != 0) {
                ShowUserMessage("Unable to add pip elem");
                return false;
            }
        } else {
            const bool isFile = kind != LAYER_TEXT && kind != LAYER_CLONE;
            // Picture paths are resolved beside the scene file; text is passed on as written.
            const std::string path = isFile ? ResolveBeside(m_path, name) : name;
            if (truncated ||
                m_layers.AddLayer(path, name, kTexelSide, kTexelSide, kind, Rgb{0, 0, 0}) != 0) {
                ShowUserMessage("Unable to add image or text");
                return false;
            }
        }
        m_pendingClone = 0;
        // AddLayer and CloneLayer both append, so the new layer sits at the count taken before the
        // add.
        m_current = before;
        const SceneLayer& layer = *m_layers.GetLayer(m_current);
        if (layer.isSequence) {
            // A sequence sets the number of views to its image count and turns sequence mode on,
            // overriding the NbImg2Calc header line.
            m_header.imageCount = static_cast<int>(layer.sequenceNames.size());
            m_header.sequenceMode = true;
            if (m_listener)
                m_listener->SequenceAdded(m_header.imageCount);
        }
        if (shortName.empty())
            shortName = layer.isImage
                            ? ShortNameOf(layer.isSequence ? layer.sequencePath : layer.name)
                            : layer.name;
        if (m_listener)
            m_listener->LayerAdded(m_current, shortName);
        return true;
    }

    // The text after the kind code: from the word that follows it.
    static std::string NameAfterKind(std::string_view line) {
        // From "name 1 my picture.png", the first call gives "1 my picture.png" and the second "my
        // picture.png", so spaces inside the name are kept.
        std::string_view rest = textfile::FromSecondWord(line);
        // Skip the kind code (one word) and the white space after it.
        return std::string(textfile::FromSecondWord(rest));
    }

    // Keywords not listed here are ignored.
    static void ReadProperty(std::string_view keyword, std::string_view line, SceneLayer& layer) {
        if (keyword == "pos") {
            ReadValues(line, layer.position);
        } else if (keyword == "rot") {
            ReadValues(line, layer.rotation);
        } else if (keyword == "sca") {
            ReadValues(line, layer.scale);
        } else if (keyword == "visible") {
            ReadByte(line, layer.visible);
        } else if (keyword == "Image") {
            ReadByte(line, layer.isImage);
        } else if (keyword == "transparency") {
            ReadValue(line, layer.transparency);
        } else if (keyword == "brightness") {
            ReadValue(line, layer.brightness);
        } else if (keyword == "contrast") {
            ReadValue(line, layer.contrast);
        } else if (keyword == "text") {
            layer.text = std::string(textfile::FromSecondWord(line));
        } else if (keyword == "police") {
            // Only the first word after the keyword is kept, while text takes the whole rest of
            // the line.
            layer.police = std::string(textfile::FirstWord(textfile::FromSecondWord(line)));
        } else if (keyword == "color") {
            std::array<int32_t, 3> rgb{layer.colour.r, layer.colour.g, layer.colour.b};
            ReadValues(line, rgb);
            // Each component is cut to a byte, and a missing one keeps its current value.
            layer.colour = {static_cast<uint8_t>(rgb[0]), static_cast<uint8_t>(rgb[1]),
                            static_cast<uint8_t>(rgb[2])};
        }
    }

    LayerList& m_layers;
    const std::string& m_path;
    SceneHeader& m_header;
    SceneLoadListener* m_listener;
    bool m_headerDone = false;
    // -1: no clone line has been read, so the next name line is not a clone.
    int m_pendingClone = -1;
    // -1 when no layer is open; property lines are then ignored.
    int m_current = -1;  // the layer created last, while its lines are read
};

}  // namespace

std::string SceneText(const LayerList& layers, const std::string& path, const SceneHeader& header) {
    // The five header lines are written in the order ReadHeaderLine expects them by position.
    std::string text = "Title " + path + '\n';
    text += "FixedPoint ";
    AppendInt(text, header.cameraMode);
    text += ' ';
    AppendInt(text, header.fixedPointDistance);
    text += '\n';
    AppendIntLine(text, "NbImg2Calc", header.imageCount);
    AppendRealLine(text, "Angle", header.angle);
    text += "Ground " + (header.groundPath.empty() ? std::string("NULL") : header.groundPath);
    text += '\n';
    // Settings before the first layer: a reader that does not know them
    // ignores them there.
    if (header.hasBackground) {
        text += "Background ";
        AppendInt(text, header.background.r);
        text += ' ';
        AppendInt(text, header.background.g);
        text += ' ';
        AppendInt(text, header.background.b);
        text += '\n';
    }
    // A height of -1 means none was given and no line is written, so reading leaves the header's
    // own value.
    if (header.cameraHeight >= 0)
        AppendIntLine(text, "CameraHeight", header.cameraHeight);
    for (int i = 0; i < layers.Count(); ++i)
        AppendLayer(text, *layers.GetLayer(i));
    return text;
}

bool SaveScene(const LayerList& layers, const std::string& path, const SceneHeader& header) {
    // The check runs before any writing, so a refused scene leaves the old file as it was.
    if (!Representable(layers, path, header)) {
        ShowUserMessage("Unable to create file");
        return false;
    }
    const std::string text = SceneText(layers, path, header);
    // Written beside the old file and renamed over it.
    if (!WriteFileAtomically(path, text.data(), text.size())) {
        ShowUserMessage("Unable to create file");
        return false;
    }
    return true;
}

SceneLoadStatus LoadScene(LayerList& layers, const std::string& path, SceneHeader& header,
                          SceneLoadListener* listener) {
    // The layers and sequence mode are cleared before the open, so a failed open leaves an empty
    // scene. Every other header field keeps the caller's value unless the file gives it.
    layers.RemoveAll();
    header.sequenceMode = false;
    textfile::FilePtr file(textfile::OpenRegularFile(path));
    if (!file) {
        ShowUserMessage("Unable to open file");
        return SceneLoadStatus::CannotOpen;
    }
    SceneReader reader(layers, path, header, listener);
    return reader.Read(file.get());
}

}  // namespace pelorin
