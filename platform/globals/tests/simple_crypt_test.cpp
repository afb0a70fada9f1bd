#include <globals/simple_crypt.h>

#include <cstdlib>

#include <gtest/gtest.h>

TEST(SimpleCrypt, RoundTripsUnicodeText) {
    SimpleCrypt cipher(0x0123456789abcdefULL);
    QString const text = QString::fromUtf8("hand 42: A\u2660 K\u2665, pot 12.5");
    QString const sealed = cipher.encryptToString(text);
    EXPECT_NE(sealed, text);
    EXPECT_EQ(cipher.decryptToString(sealed), text);
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::no_error);
    // A fresh nonce each time: the same text never seals the same way twice.
    EXPECT_NE(cipher.encryptToString(text), sealed);
}

TEST(SimpleCrypt, EmptyTextStaysEmpty) {
    SimpleCrypt cipher(7);
    EXPECT_TRUE(cipher.encryptToString(QString()).isEmpty());
    EXPECT_TRUE(cipher.decryptToString(QString()).isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::no_error);
}

TEST(SimpleCrypt, RefusesMalformedOrTamperedText) {
    SimpleCrypt cipher(7);
    QString const sealed = cipher.encryptToString("secret");

    EXPECT_TRUE(cipher.decryptToString("not base64 !!").isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::malformed_text);
    EXPECT_TRUE(cipher.decryptToString("AQID").isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::malformed_text);

    QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 1);
    EXPECT_TRUE(cipher.decryptToString(QString::fromLatin1(bytes.toBase64())).isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::integrity_failed);

    SimpleCrypt other_key(8);
    EXPECT_TRUE(other_key.decryptToString(sealed).isEmpty());
    EXPECT_EQ(other_key.lastError(), SimpleCrypt::integrity_failed);
}

TEST(SimpleCrypt, KeyComesFromTheSettingElseTheDefault) {
    unsetenv("TABLE_CLIENT_TEST_CIPHER_KEY");
    EXPECT_EQ(SimpleCrypt::key_setting("TEST_CIPHER_KEY", 99), 99u);
    setenv("TABLE_CLIENT_TEST_CIPHER_KEY", "0x10", 1);
    EXPECT_EQ(SimpleCrypt::key_setting("TEST_CIPHER_KEY", 99), 16u);
    setenv("TABLE_CLIENT_TEST_CIPHER_KEY", "twelve", 1);
    EXPECT_EQ(SimpleCrypt::key_setting("TEST_CIPHER_KEY", 99), 99u);
    unsetenv("TABLE_CLIENT_TEST_CIPHER_KEY");
}
