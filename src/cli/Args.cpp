/*
 * Parses argv once, in the constructor, into positionals, flags and option/value pairs. Parsing
 * stops at the first unknown option or missing value and keeps the reason in m_error. Value
 * answers the last occurrence of an option. Number and Integer parse that value and may set
 * m_error themselves, so callers ask for them before Valid, which prints the reason once.
 */
#include "Args.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace pelorin::cli {

Args::Args(const std::vector<std::string>& argv, const std::vector<std::string>& valueOptions,
           const std::vector<std::string>& flags) {
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // A '-' followed by a digit or a '.' is a number, such as "-5" or "-.5", and is kept as a
        // positional. A lone "-" is a positional too.
        if (a.size() > 1 && a[0] == '-' && !(a.size() > 1 && (std::isdigit(a[1]) || a[1] == '.'))) {
            if (std::find(valueOptions.begin(), valueOptions.end(), a) != valueOptions.end()) {
                if (i + 1 >= argv.size()) {
                    m_error = "option " + a + " needs a value";
                    return;
                }
                // The ++i consumes the next argument even when it starts with '-', so "-o -x"
                // stores "-x" as the value.
                m_values.emplace_back(a, argv[++i]);
            } else if (std::find(flags.begin(), flags.end(), a) != flags.end()) {
                m_flags.push_back(a);
            } else {
                m_error = "unknown option " + a;
                return;
            }
        } else {
            m_positionals.push_back(a);
        }
    }
}

bool Args::Valid() {
    // m_reported keeps a repeated Valid from printing the same error twice.
    if (!m_error.empty() && !m_reported) {
        std::fprintf(stderr, "%s\n", m_error.c_str());
        m_reported = true;
    }
    return m_error.empty();
}

bool Args::Flag(const std::string& name) const {
    return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

std::optional<std::string> Args::Value(const std::string& name) const {
    // The search runs from the end, so "-o a -o b" answers "b".
    for (auto it = m_values.rbegin(); it != m_values.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

std::optional<double> Args::Number(const std::string& name) {
    auto v = Value(name);
    if (!v)
        return std::nullopt;
    double d = 0;
    // from_chars accepts no leading '+' or space, and the p check refuses trailing text, so "12px"
    // is an error.
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), d);
    if (ec != std::errc() || p != v->data() + v->size() || !std::isfinite(d)) {
        m_error = "option " + name + ": not a number: " + *v;
        return std::nullopt;
    }
    return d;
}

std::optional<int> Args::Integer(const std::string& name) {
    auto v = Value(name);
    if (!v)
        return std::nullopt;
    int n = 0;
    auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
    // A value too large for int, such as "99999999999", gives result_out_of_range and is refused.
    if (ec != std::errc() || p != v->data() + v->size()) {
        m_error = "option " + name + ": not an integer: " + *v;
        return std::nullopt;
    }
    return n;
}

}  // namespace pelorin::cli
