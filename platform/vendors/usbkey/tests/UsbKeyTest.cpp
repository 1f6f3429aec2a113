#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "vendors/cryptlib/TestKeys.h"
#include "vendors/cryptlib/VendorCrypto.h"
#include "vendors/usbkey/TestFiles.h"
#include "vendors/usbkey/UsbKeyApi.h"
#include "vendors/usbkey/UsbKeyStore.h"
#include "winapi/Module.h"
#include "winapi/TempDir.h"

namespace vendors::usbkey {
namespace {

namespace fs = std::filesystem;

constexpr const char* Pin = "Pin-1234";
// 2030-01-01 00:00:00 UTC.
constexpr std::time_t Expiry = 1893456000;

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class UsbKeyStoreTest : public ::testing::Test {
protected:
    UsbKeyStoreTest() : FFolder(winapi::NewTempFolder("usbkey")), FGuard(FFolder) {
        std::string error;
        EXPECT_TRUE(CreateKeyStore(Device(), Desc(), error)) << error;
    }
    static TKeyStoreSpec Desc() {
        return {.Pin = Pin, .SerialHex = "0A1B2C3D4E", .NotBefore = 1577836800, .NotAfter = Expiry};
    }
    fs::path Device() const { return FFolder / "key"; }

    fs::path FFolder;
    winapi::TRemoveGuard FGuard;
};

TEST_F(UsbKeyStoreTest, PrivateKeyIsEncryptedAndPrivate) {
    const fs::path key = Device() / PrivateKeyFileName;
    struct stat st {};
    ASSERT_EQ(::stat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string pem = ReadFile(key);
    EXPECT_NE(pem.find("BEGIN ENCRYPTED PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(pem.find(Pin), std::string::npos);
}

TEST_F(UsbKeyStoreTest, PinChecks) {
    struct TCase {
        const char* Pin;
        int32_t Status;
    };
    const TCase cases[] = {
        {Pin, StatusOk},
        {"pin-1234", StatusWrongPin},  // a PIN is case-sensitive
        {"", StatusBadPinForm},
        {Pin, StatusOk},  // a right PIN after a wrong one
    };
    for (const auto& c : cases) EXPECT_EQ(VerifyPin(Device(), c.Pin), c.Status) << c.Pin;
    EXPECT_EQ(VerifyPin(Device(), std::string(MaxPinLength + 1, 'x')), StatusBadPinForm);
}

TEST_F(UsbKeyStoreTest, WrongPinsInARowLockTheKey) {
    for (int i = 1; i < MaxPinTries; ++i) EXPECT_EQ(VerifyPin(Device(), "wrong"), StatusWrongPin);
    EXPECT_EQ(VerifyPin(Device(), "wrong"), StatusPinLocked);
    EXPECT_EQ(VerifyPin(Device(), Pin), StatusPinLocked);
}

TEST_F(UsbKeyStoreTest, ARightPinResetsTheCount) {
    for (int i = 1; i < MaxPinTries; ++i) EXPECT_EQ(VerifyPin(Device(), "wrong"), StatusWrongPin);
    EXPECT_EQ(VerifyPin(Device(), Pin), StatusOk);
    EXPECT_EQ(VerifyPin(Device(), "wrong"), StatusWrongPin);
}

TEST_F(UsbKeyStoreTest, DamagedStores) {
    std::string error;
    // The private key of another key beside this key's certificate.
    const fs::path other = FFolder / "other";
    ASSERT_TRUE(CreateKeyStore(other, Desc(), error)) << error;
    fs::copy_file(other / PrivateKeyFileName, Device() / PrivateKeyFileName,
                  fs::copy_options::overwrite_existing);
    EXPECT_EQ(VerifyPin(Device(), Pin), StatusKeyDamaged);
    // A private key in the clear is no key of ours.
    std::ofstream(Device() / PrivateKeyFileName) << "-----BEGIN PRIVATE KEY-----\n";
    EXPECT_EQ(VerifyPin(Device(), Pin), StatusKeyDamaged);
    fs::remove(Device() / CertificateFileName);
    EXPECT_EQ(VerifyPin(Device(), Pin), StatusDeviceError);
    std::string der;
    EXPECT_FALSE(ReadCertificateDer(Device(), der, error));
}

TEST_F(UsbKeyStoreTest, CertificateNumberAndExpiry) {
    std::string der, serial, notAfter, error;
    ASSERT_TRUE(ReadCertificateDer(Device(), der, error)) << error;
    ASSERT_TRUE(CertificateSerial(der, serial, error)) << error;
    EXPECT_EQ(serial, "0A1B2C3D4E");
    ASSERT_TRUE(CertificateNotAfter(der, notAfter, error)) << error;
    EXPECT_EQ(notAfter, "20300101000000Z");
    EXPECT_FALSE(CertificateSerial("not a certificate", serial, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(UsbKeyStoreTest, SealsForTheHolderOfACertificate) {
    std::string serverKey, certificate, error;
    ASSERT_TRUE(ReadKeyFile(TestKeyFile(TTestKey::ServerPrivate), serverKey, error)) << error;
    ASSERT_TRUE(SelfSignedCertificate(serverKey, Desc(), certificate, error)) << error;
    const fs::path cert = FFolder / "SHPub.cer", plain = FFolder / "plain.xml",
                   sealed = FFolder / "sealed.dat";
    std::ofstream(cert) << certificate;
    std::ofstream(plain) << "<root>申报</root>";
    ASSERT_TRUE(SealFileForCertificate(plain, sealed, cert, error)) << error;
    std::string opened;
    ASSERT_TRUE(Unseal(ReadFile(sealed), serverKey, opened, error)) << error;
    EXPECT_EQ(opened, "<root>申报</root>");

    // A key that is no RSA key, a missing source: no target.
    const fs::path ecCert = Device() / CertificateFileName, none = FFolder / "none.dat";
    EXPECT_FALSE(SealFileForCertificate(plain, none, ecCert, error));
    EXPECT_FALSE(SealFileForCertificate(FFolder / "missing.xml", none, cert, error));
    EXPECT_FALSE(fs::exists(none));
}

// The engine as the client loads it, with the key inserted or not.
class UsbKeyEngineTest : public UsbKeyStoreTest {
protected:
    UsbKeyEngineTest() {
        EXPECT_TRUE(FEngine.Load(BuiltEngineLibrary())) << FEngine.LastError();
        setenv(DeviceEnv, Device().c_str(), 1);
    }
    ~UsbKeyEngineTest() override { unsetenv(DeviceEnv); }

    int32_t Open(const char* pin) {
        auto open = FEngine.Proc<TSEH_InitialSession>(InitialSessionExport);
        return open(10, "com1", pin, 0, 10, "com1", "");
    }
    int32_t Certificate(const char* pin, std::vector<unsigned char>& buffer, int32_t& length) {
        auto get = FEngine.Proc<TSEH_GetSelfCertificate>(GetSelfCertificateExport);
        length = static_cast<int32_t>(buffer.size());
        return get(10, "com1", pin, buffer.data(), &length);
    }

    winapi::TLibrary FEngine;
};

TEST_F(UsbKeyEngineTest, SessionChecksThePinOfTheInsertedKey) {
    EXPECT_EQ(Open(Pin), StatusOk);
    EXPECT_EQ(Open("wrong"), StatusWrongPin);
    EXPECT_EQ(Open(nullptr), StatusBadPinForm);
    setenv(DeviceEnv, (FFolder / "absent").c_str(), 1);
    EXPECT_EQ(Open(Pin), StatusNoDevice);
    unsetenv(DeviceEnv);
    EXPECT_EQ(Open(Pin), StatusNoDevice);
}

TEST_F(UsbKeyEngineTest, SelfCertificate) {
    std::string der, error;
    ASSERT_TRUE(ReadCertificateDer(Device(), der, error)) << error;
    std::vector<unsigned char> buffer(2048);
    int32_t length = 0;
    ASSERT_EQ(Certificate(Pin, buffer, length), StatusOk);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + length), der);

    std::vector<unsigned char> small(16);
    EXPECT_EQ(Certificate(Pin, small, length), StatusBufferTooSmall);
    EXPECT_EQ(length, static_cast<int32_t>(der.size()));
    EXPECT_EQ(Certificate("wrong", buffer, length), StatusWrongPin);
}

TEST_F(UsbKeyEngineTest, EveryEntryPointIsExported) {
    for (const char* name : {EnvelopeExport, SignDataExport, GetCertDetailExport}) {
        auto proc = FEngine.Proc<TSEH_Unsupported>(name);
        ASSERT_NE(proc, nullptr) << name;
        EXPECT_EQ(proc(), StatusNotSupported) << name;
    }
    auto clear = FEngine.Proc<TSEH_ClearSession>(ClearSessionExport);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear(), StatusOk);
}

}  // namespace
}  // namespace vendors::usbkey
