#pragma once
// What the PNG and PDF writers share: a file written beside its target and
// put in place whole, whose pixels are one FilteredRowStream between the
// file's own header and end.
#include <memory>
#include <string>
#include <utility>

#include "AtomicFile.h"
#include "FilteredRowStream.h"
#include "RowSink.h"

namespace pelorin {

class FilteredStreamWriter : public RowSink {
  public:
    bool TakeRows(const RowSource& rows) final {
        return m_stream && m_stream->TakeRows(rows) && m_file.Ok();
    }

  protected:
    explicit FilteredStreamWriter(const std::string& path) : m_file(path) {}

    // After the file's header: the stream of width x height pixels, whose
    // pieces go to piece.
    bool StartStream(int width, int height, FilteredRowStream::Piece piece) {
        m_stream = std::make_unique<FilteredRowStream>(width, height, std::move(piece));
        return m_stream->Begin() && m_file.Ok();
    }
    // The stream's last piece; false when its rows were not all taken.
    bool EndStream() {
        if (!m_stream || !m_stream->Finish())
            return false;
        m_stream.reset();
        return m_file.Ok();
    }

    AtomicFileWriter m_file;

  private:
    std::unique_ptr<FilteredRowStream> m_stream;  // between StartStream and EndStream
};

}  // namespace pelorin
