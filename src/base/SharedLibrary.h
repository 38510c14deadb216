#pragma once
// A shared library opened when first needed instead of at program start.
//
// Linking a library makes the loader map it, and everything it needs, before
// main runs, whether or not the program ever calls it. The readers of rare
// formats stand on large stacks of libraries, so they open them here on their
// first picture: the program starts without them, and a reader whose library
// cannot be opened just fails like a file it cannot read.
//
// The library is named by its soname (the name found when the program was
// built, such as "libcairo.so.2") and found where the dynamic loader finds
// linked libraries, so the program does not depend on the machine it was
// built on. It is never closed: its functions and the state it keeps stay
// valid for the life of the process. Keep each one in a
// function-local static, so that the first call opens it, on whatever thread,
// and every later call finds it open.
//
// Function types come from the library's own header, which stays included
// for its types and constants, so the compiler still checks every call:
//
//   decltype(&::zlibVersion) version = nullptr;
//   bool ok = library.Resolve(version, PELORIN_SYMBOL_NAME(zlibVersion));
#include <string>

// The symbol name of a function as a string, after the header's own macros
// (some libraries rename their functions with a prefix that way).
#define PELORIN_SYMBOL_NAME(function) PELORIN_SYMBOL_NAME_TEXT(function)
#define PELORIN_SYMBOL_NAME_TEXT(function) #function

namespace pelorin {

class SharedLibrary {
  public:
    // Opens the library of that name (a soname, or a path) now. Failure is
    // kept, not thrown.
    explicit SharedLibrary(const char* name);
    // Never closes the library: the objects it made may outlive this one.
    ~SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    // The name it was opened by.
    const std::string& Name() const { return m_name; }
    // Why the library could not be opened (empty when it was).
    const std::string& LoadError() const { return m_loadError; }

    // The address of the named symbol, or null when the library is not
    // loaded or does not export it.
    void* Symbol(const char* name) const;

    // Sets function to the named symbol, or to null; true when found.
    template <typename Function>
    bool Resolve(Function& function, const char* name) const {
        static_assert(sizeof(Function) == sizeof(void*), "a plain function pointer");
        function = reinterpret_cast<Function>(Symbol(name));
        return function != nullptr;
    }

  private:
    std::string m_name;
    std::string m_loadError;
    void* m_handle = nullptr;
};

}  // namespace pelorin
