#pragma once

#include <ostream>
#include <streambuf>
#include <string>

namespace vaultkeep::tool {

// Writes to another stream line by line through PrintableText, so that whatever a message
// quotes (a key name, a file name, a command-line word) it never writes invalid UTF-8.
class PrintableStream : public std::ostream {
  public:
    explicit PrintableStream(std::ostream& target);
    ~PrintableStream() override;

  private:
    class LineBuffer : public std::streambuf {
      public:
        explicit LineBuffer(std::ostream& target) : target(target) {}
        int sync() override;

      protected:
        int_type overflow(int_type c) override;

      private:
        std::ostream& target;
        std::string line;
    };

    LineBuffer buffer;
};

}  // namespace vaultkeep::tool
