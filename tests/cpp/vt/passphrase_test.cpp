// The pass phrase setting and the key it forms.
#include "support/support.hpp"
#include "vt/passphrase.hpp"

#include <gtest/gtest.h>

namespace vantor::vt {
namespace {

namespace fs = std::filesystem;

// The phrase's bytes fill the front of the 32-byte key and the rest stays zero; a phrase of
// exactly 32 bytes is accepted.
TEST(ProjectKey, IsThePhrasePaddedWithZeros) {
    EXPECT_EQ(default_passphrase.size(), 18u);
    Key key = key_from_passphrase(default_passphrase).value();
    EXPECT_EQ(std::string(key.begin(), key.begin() + 18), default_passphrase);
    EXPECT_EQ(Key{}, key_from_passphrase("").value());
    for (std::size_t i = 18; i < 32; ++i) EXPECT_EQ(key[i], 0) << i;
    EXPECT_TRUE(key_from_passphrase(std::string(32, 'k')).ok());
}

TEST(ProjectKey, PhraseLongerThan32BytesIsRefusedNotCut) {
    // The second phrase is 11 characters of three UTF-8 bytes each, 33 bytes in all, so the limit
    // counts bytes, not characters.
    for (std::string phrase : {std::string(33, 'k'), std::string("一二三四五六七八九十十")}) {
        auto key = key_from_passphrase(phrase);
        ASSERT_FALSE(key.ok()) << phrase.size();
        EXPECT_EQ(key.error(), "Project pass phrase is longer than 32 bytes");
    }
}

// One settings.json case; phrase is checked when error is empty, and otherwise the start of the
// error is checked.
struct SettingCase {
    std::string name;
    std::optional<std::string> settings; // content of settings.json; nothing: no file
    std::string phrase;                  // expected phrase, or
    std::string error;                   // expected start of the error
    friend void PrintTo(const SettingCase& c, std::ostream* os) { *os << c.name; }
};

class PassphraseSetting : public testing::TestWithParam<SettingCase> {};

TEST_P(PassphraseSetting, ReadsTheMemberOrTheDefault) {
    test::TempDir config;
    test::write_settings(config, GetParam().settings);
    auto phrase = read_passphrase_setting(config.path());
    if (GetParam().error.empty()) {
        ASSERT_TRUE(phrase.ok()) << phrase.error();
        EXPECT_EQ(phrase.value(), GetParam().phrase);
    } else {
        ASSERT_FALSE(phrase.ok()) << phrase.value();
        // Only the start is compared, because the message goes on with the file path and the
        // reason.
        EXPECT_EQ(phrase.error().substr(0, GetParam().error.size()), GetParam().error);
    }
}

// A missing file or member falls back to default_passphrase. A phrase that is too long is still
// returned, since length is checked only when the key is formed. Broken content is an error, not
// the default.
INSTANTIATE_TEST_SUITE_P(
    Files, PassphraseSetting,
    testing::Values(SettingCase{"NoFile", std::nullopt, std::string(default_passphrase), ""},
                    SettingCase{"NoMember", R"({"theme":"dark"})", std::string(default_passphrase),
                                ""},
                    SettingCase{"Member", R"({"projectPassphrase":"Site-7 ✓"})", "Site-7 ✓", ""},
                    SettingCase{"TooLongIsStillRead",
                                R"({"projectPassphrase":")" + std::string(40, 'x') + "\"}",
                                std::string(40, 'x'), ""},
                    SettingCase{"Empty", "", "", "Settings file "},
                    SettingCase{"NotJson", "{projectPassphrase: x}", "", "Settings file "},
                    SettingCase{"NotAnObject", "[\"phrase\"]", "", "Settings file "},
                    SettingCase{"NotAString", R"({"projectPassphrase":42})", "",
                                "Settings member projectPassphrase in "}),
    [](const auto& info) { return info.param.name; });

TEST(PassphraseSettingFile, UnreadableFileIsAnErrorNotTheDefault) {
    test::TempDir config;
    // A directory called settings.json exists but cannot be read as a file.
    fs::create_directory(config / "settings.json");
    auto phrase = read_passphrase_setting(config.path());
    ASSERT_FALSE(phrase.ok());
    EXPECT_EQ(phrase.error(),
              "Settings file " + (config / "settings.json") + " could not be read: Is a directory");
    // Without any configuration directory the default phrase is used.
    EXPECT_EQ(read_passphrase_setting(std::nullopt).value(), default_passphrase);
}

// Sets a variable, or unsets it when value is nullptr, for one scope, and on destruction restores
// the old value or its absence. name must outlive the object.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// An absolute XDG_CONFIG_HOME wins. An unset, empty or relative one falls back to $HOME/.config,
// and with neither variable there is no directory. Each ScopedEnv restores its variable as its
// scope ends.
TEST(ConfigDirectory, FollowsXdgConfigHomeThenHome) {
    ScopedEnv home("HOME", "/home/installer");
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/etc/xdg-test");
        EXPECT_EQ(config_directory(), fs::path("/etc/xdg-test/com.vantor.app"));
    }
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(config_directory(), fs::path("/home/installer/.config/com.vantor.app"));
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    ScopedEnv no_home("HOME", nullptr);
    EXPECT_EQ(config_directory(), std::nullopt);
}

} // namespace
} // namespace vantor::vt
