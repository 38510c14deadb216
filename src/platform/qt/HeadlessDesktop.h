#pragma once
// A desktop for programs without windows (pelorin-cli): messages go to the
// core's message channel (standard error there), every dialog is cancelled.
// Installs itself for its lifetime.
#include "Desktop.h"

namespace pelorin {

class HeadlessDesktop : public Desktop {
  public:
    HeadlessDesktop() : m_previous(SetDesktop(this)) {}
    ~HeadlessDesktop() override { SetDesktop(m_previous); }
    HeadlessDesktop(const HeadlessDesktop&) = delete;
    HeadlessDesktop& operator=(const HeadlessDesktop&) = delete;

    void Message(QWidget* owner, const std::string& text) override;
    std::vector<std::string> OpenFiles(QWidget*, const std::string&, const std::string&,
                                       bool) override {
        return {};
    }
    std::optional<std::string> SaveFile(QWidget*, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<uint32_t> ChooseColour(QWidget*, uint32_t) override { return std::nullopt; }
    bool ChoosePrinter(QWidget*, QPrinter&) override { return false; }

  private:
    Desktop* m_previous;
};

}  // namespace pelorin
