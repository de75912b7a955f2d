#pragma once
// The fields of a URL-encoded form post, kept in the order they were added.

#include <string>
#include <utility>
#include <vector>

namespace engine {

class WebForm {
  public:
    /// Appends a field; a name may appear more than once, each occurrence is sent.
    void addField(std::string name, std::string value) {
        fields_.emplace_back(std::move(name), std::move(value));
    }
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

    /// "name=value&name=value" with every byte outside the unreserved URL set percent-encoded
    /// (a blank becomes "%20", a line feed "%0A"), in field order.
    std::string encoded() const;

    /// Percent-encodes one name or value the same way.
    static std::string escape(const std::string& text);

  private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace engine
