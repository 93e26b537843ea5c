// QtDBus needs an application object: one for every test of an executable that talks D-Bus
// without a window of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <array>
#include <memory>

namespace melvora::testing {
namespace {

class CoreApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        m_application = std::make_unique<QCoreApplication>(m_argc, m_argv.data());
    }
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    std::array<char, 12> m_programName{"dbus_client"};
    std::array<char*, 2> m_argv{m_programName.data(), nullptr};
    std::unique_ptr<QCoreApplication> m_application;
};

[[maybe_unused]] const auto* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new CoreApplicationEnvironment());

}  // namespace
}  // namespace melvora::testing
