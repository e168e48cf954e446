/*
 * Gathers characters until a newline, flush or destruction, then cleans and forwards them
 * together.
 */
#include "PrintableStream.h"

#include "ToolJson.h"

namespace vaultkeep::tool {

PrintableStream::PrintableStream(std::ostream& target) : std::ostream(nullptr), buffer(target) {
    // The base is built before buffer exists, so it starts with none; rdbuf attaches it and clears
    // the error state.
    rdbuf(&buffer);
}

PrintableStream::~PrintableStream() {
    buffer.pubsync();
}

PrintableStream::LineBuffer::int_type PrintableStream::LineBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    line += traits_type::to_char_type(c);
    if (line.back() == '\n')
        sync();
    return c;
}

int PrintableStream::LineBuffer::sync() {
    if (!line.empty()) {
        target << PrintableText(line);
        line.clear();
    }
    target.flush();
    return 0;
}

}  // namespace vaultkeep::tool
