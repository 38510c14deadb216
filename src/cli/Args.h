#pragma once
// A small command-line reader: positionals, "--name value" options and flags.
#include <optional>
#include <string>
#include <vector>

namespace pelorin::cli {

class Args {
  public:
    // valueOptions: the options that take a value (e.g. {"-o", "--view"});
    // flags: the options without one (e.g. {"--flip"}). Any other argument
    // starting with '-' is an error: a mistyped option must not be ignored.
    Args(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
         const std::vector<std::string>& flags = {});

    bool Ok() const { return m_error.empty(); }
    // Ok(); when not, the reason is written on stderr first (once).
    bool Valid();
    const std::string& Error() const { return m_error; }
    const std::vector<std::string>& Positionals() const { return m_positionals; }
    bool Flag(const std::string& name) const;
    std::optional<std::string> Value(const std::string& name) const;
    // Parses an option as a number; sets an error and returns nullopt when malformed.
    std::optional<double> Number(const std::string& name);
    std::optional<int> Integer(const std::string& name);

  private:
    std::vector<std::string> m_positionals;
    std::vector<std::string> m_flags;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::string m_error;
    bool m_reported = false;
};

}  // namespace pelorin::cli
