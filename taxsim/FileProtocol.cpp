/*
 * Converts between requests on the wire and sets of named files, and answers them from what a test
 * has set up. Open reads the headers, then decrypts and finally unpacks the body; BuildAnswer goes
 * the other way, packing first and encrypting last. Serve joins the two: it opens a request,
 * records it, picks an answer by action and exchange stage, and builds the reply. A body that
 * cannot be opened becomes an error text in the request instead of an exception, so it is still
 * recorded and answered. The configured answers, poll counters and received requests share one
 * mutex.
 */
#include "taxsim/FileProtocol.h"

#include <zip.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <stdexcept>

#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "vendors/cryptlib/VendorCrypto.h"

namespace taxsim {

namespace {

// Bounds of what the server takes from one request.
constexpr zip_int64_t MaxEntries = 1000;
// 64 * 1024 * 1024 = 67108864 bytes, counted over the entries of an archive together and after
// unpacking, so a small body cannot expand without limit.
constexpr size_t MaxUnpackedBytes = size_t{64} << 20;

// A body that starts with these bytes is opened with the file cipher when IS_CRYPT is not "1".
constexpr std::string_view FileCipherMagic = "ULVE";

// Discarding frees the archive without writing it, which is the right cleanup when an exception
// leaves it half built.
struct TZipDiscard {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using TZipArchive = std::unique_ptr<zip_t, TZipDiscard>;

// Gives up one reference to the source; libzip frees the source when the last reference is gone.
struct TSourceFree {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using TZipSource = std::unique_ptr<zip_source_t, TSourceFree>;

// A zip of the files in memory, each entry under its name exactly as given.
std::string Zip(const TFiles& files) {
    zip_error_t error;
    zip_error_init(&error);
    TZipSource buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) throw std::runtime_error("zip: no buffer");
    // Declared after `buffer`, so on an exception the archive is discarded before the buffer's own
    // reference is dropped.
    TZipArchive archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) throw std::runtime_error("zip: cannot open the buffer");
    // The archive now holds the buffer; keep it for reading back after closing.
    zip_source_keep(buffer.get());
    for (const auto& [name, content] : files) {
        // The final 0 tells libzip not to free the data. It is not copied either, so `files` must
        // stay unchanged until zip_close has read it.
        zip_source_t* source = zip_source_buffer(archive.get(), content.data(), content.size(), 0);
        // On success the archive owns the source; on failure it does not, so it is freed here.
        // With ZIP_FL_OVERWRITE a repeated name replaces the content of the earlier entry instead
        // of failing.
        if (source == nullptr || zip_file_add(archive.get(), name.c_str(), source,
                                              ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(source);
            throw std::runtime_error("zip: cannot add " + name);
        }
    }
    if (zip_close(archive.get()) != 0) throw std::runtime_error("zip: cannot write");
    // A successful zip_close has already freed the archive, so the deleter must not touch it
    // again. After a failed close the archive still exists and the deleter discards it.
    archive.release();

    std::string bytes;
    zip_stat_t stat;
    if (zip_source_stat(buffer.get(), &stat) != 0 || zip_source_open(buffer.get()) != 0) {
        throw std::runtime_error("zip: cannot read back");
    }
    bytes.resize(stat.size);
    const zip_int64_t n = zip_source_read(buffer.get(), bytes.data(), bytes.size());
    zip_source_close(buffer.get());
    // The sign is tested first, because a negative error result cast to unsigned would become a
    // huge size.
    if (n < 0 || static_cast<zip_uint64_t>(n) != stat.size) {
        throw std::runtime_error("zip: short read");
    }
    return bytes;
}

// The entries of a zip held in memory; throws when it is none or exceeds the bounds.
TFiles Unzip(const std::string& bytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The source reads directly from `bytes`, which therefore has to outlive the archive; both are
    // used only within this call.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (source == nullptr) throw std::runtime_error("no buffer");
    // ZIP_CHECKCONS makes libzip compare the archive's headers with each other and refuse it when
    // they disagree.
    TZipArchive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        // A failed open leaves the source with the caller. After a successful one the archive owns
        // it, so there is no other free in this function.
        zip_source_free(source);
        throw std::runtime_error("the body is no zip archive");
    }
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    // Exactly 1000 entries pass; 1001 are refused before any content is read.
    if (count < 0 || count > MaxEntries) throw std::runtime_error("too many entries");
    TFiles files;
    size_t total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        // ZIP_FL_ENC_RAW returns the name's bytes as stored, without converting their encoding.
        const char* name = zip_get_name(archive.get(), index, ZIP_FL_ENC_RAW);
        zip_file_t* file = zip_fopen_index(archive.get(), index, 0);
        if (name == nullptr || file == nullptr) throw std::runtime_error("unreadable entry");
        std::string content;
        char chunk[64 * 1024];
        zip_int64_t n;
        while ((n = zip_fread(file, chunk, sizeof chunk)) > 0) {
            // `total` runs on across entries and is checked before the chunk is appended. With two
            // entries of 40 MiB the first is read whole, and the second stops once the sum passes
            // 64 MiB.
            total += static_cast<size_t>(n);
            if (total > MaxUnpackedBytes) break;
            content.append(chunk, static_cast<size_t>(n));
        }
        zip_fclose(file);
        // Tested after the loop so that the entry is closed first, whether reading ended on an
        // error or on the size limit.
        if (n < 0 || total > MaxUnpackedBytes) throw std::runtime_error("damaged or too large");
        files.emplace_back(name, std::move(content));
    }
    return files;
}

// Code and text are escaped because the text can contain markup characters, for instance from an
// exception message. Without an error both elements are written empty.
std::string HeadFile(const TFileAnswer& answer) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SB_HEAD><GGCW><GGCWDM>" +
           rtl::XmlEscape(answer.ErrorCode) + "</GGCWDM><GGCWXX>" +
           rtl::XmlEscape(answer.ErrorText) + "</GGCWXX></GGCW></SB_HEAD>\n";
}

// Uses localtime_r, which fills a local structure, because server threads may call this at the
// same time. The text takes 19 characters for a four-digit year, so 32 bytes are enough.
std::string NowText() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Replaces the first match in place, keeping its position, and appends the pair when there is
// none.
void SetValue(THeaders& values, std::string_view name, std::string_view value) {
    for (auto& [n, v] : values) {
        if (rtl::SameText(n, name)) {
            v = value;
            return;
        }
    }
    values.emplace_back(std::string(name), std::string(value));
}

}  // namespace

std::string ZipFiles(const TFiles& files) { return Zip(files); }

TFiles UnzipFiles(const std::string& bytes) { return Unzip(bytes); }

// Returns the first match. A missing header and an empty one look the same to the caller.
std::string TFileRequest::Value(std::string_view name) const {
    for (const auto& [n, v] : Values) {
        if (rtl::SameText(n, name)) return v;
    }
    return {};
}

TFileAnswer TFileAnswer::Error(std::string code, std::string text) {
    TFileAnswer answer;
    answer.ErrorCode = std::move(code);
    answer.ErrorText = std::move(text);
    return answer;
}

TFileRequest TFileProtocol::Open(const TRequest& request) const {
    TFileRequest opened;
    for (const auto& [name, value] : request.Headers) {
        opened.Values.emplace_back(name, request.Header(name));
    }
    opened.Action = opened.Value("ACTION_CODE");
    opened.Feedback = opened.Value("YBFK");
    opened.Serial = opened.Value("YBLSH");
    // A request without a body is valid: it comes back with no files and an empty Error.
    if (opened.Value("HAS_BODY") != "1") return opened;
    try {
        std::string body = request.Body;
        std::string error;
        if (opened.Value("IS_CRYPT") == "1") {
            std::string plain;
            if (!vendors::DecryptAtServer(body, FOptions.ServerPrivateKeyPem, plain, error)) {
                throw std::runtime_error(error);
            }
            body = std::move(plain);
        } else if (body.compare(0, FileCipherMagic.size(), FileCipherMagic) == 0) {
            std::string plain;
            svclib::TBaseFuncs funcs;
            if (!funcs.DecryptBytes(body, FOptions.ConfigFileKey, plain)) {
                throw std::runtime_error("the file cipher does not open the body");
            }
            body = std::move(plain);
        }
        // Unpacking has to follow decryption, since the archive is what was encrypted. An
        // uncompressed body becomes a single file named by the DATA header.
        if (opened.Value("IS_COMPRESS") == "1") {
            opened.Files = Unzip(body);
        } else {
            opened.Files.emplace_back(opened.Value("DATA"), std::move(body));
        }
    } catch (const std::exception& e) {
        // Files is still empty at this point if decryption or unpacking failed, so a handler
        // should look at Error before using it.
        opened.Error = e.what();
    }
    return opened;
}

TAnswer TFileProtocol::BuildAnswer(const TFileAnswer& answer, const TFileRequest& request) const {
    TFiles files;
    if (answer.WithHead) files.emplace_back("SB_HEAD.xml", HeadFile(answer));
    files.insert(files.end(), answer.Files.begin(), answer.Files.end());

    std::string body;
    if (answer.HasBody) {
        if (answer.Compress) {
            body = Zip(files);
        } else if (!files.empty()) {
            // With WithHead set, the first file is SB_HEAD.xml. To send a business file
            // uncompressed, WithHead must be false.
            body = files.front().second;
        }
    }
    const std::string crypt = answer.CryptType;
    if (answer.HasBody && !crypt.empty()) {
        std::string sealed, error;
        // The type is compared as a number: "0004" gives 4 and uses the file cipher, "0011" gives
        // 11 and is sealed with the client's public key.
        if (rtl::StrToIntDef(crypt, 0) <= 4) {
            svclib::TBaseFuncs funcs;
            if (!funcs.EncryptBytes(body, FOptions.ConfigFileKey, sealed)) {
                throw std::runtime_error("the file cipher failed");
            }
        } else if (!vendors::EncryptAnswer(body, FOptions.ClientPublicKeyPem, sealed, error)) {
            throw std::runtime_error(error);
        }
        body = std::move(sealed);
    }

    // Covers answers built without a request, where the default argument leaves Action empty.
    const std::string action = request.Action.empty() ? "0000" : request.Action;
    THeaders values = {
        {"HAS_BODY", answer.HasBody ? "1" : "0"},
        {"IS_CRYPT", crypt.empty() ? "0" : "1"},
        {"SJJMFS", crypt},
        {"IS_COMPRESS", answer.Compress ? "1" : "0"},
        {"ACTION_CODE", action},
        {"SENDER", request.Value("SENDER")},
        {"XJHZBZ", request.Value("XJHZBZ")},
        {"ZZDJXH", request.Value("ZZDJXH")},
        {"CREATE_DATE", NowText()},
        {"CPBM", request.Value("CPBM")},
        {"DATA", "Response_" + action + ".dat"},
        {"ZIPFILENAME", request.Value("ZIPFILENAME")},
        {"WYSBH", request.Value("WYSBH")},
        {"RESUME", "0"},
        {"RESUME_BEGIN", "0"},
    };
    // Applied last so that a test can override any value computed above, even one that then
    // contradicts the body.
    for (const auto& [name, value] : answer.Values) SetValue(values, name, value);

    TAnswer wire;
    for (const auto& [name, value] : values) wire.SetHeader(name, value);
    wire.Body = std::move(body);
    return wire;
}

void TFileProtocol::Attach(TTaxServer& server, const std::string& action) {
    server.Handle(TRouteKey::ByAction(action),
                  [this](const TRequest& request) { return Serve(request); }, TEffect::Reads);
}

void TFileProtocol::SetAnswer(const std::string& action, TFileAnswer answer) {
    std::lock_guard<std::mutex> lock(FLock);
    FAnswers[action] = std::move(answer);
}

void TFileProtocol::SetFirstAnswer(const std::string& action, TFileAnswer answer) {
    std::lock_guard<std::mutex> lock(FLock);
    FFirstAnswers[action] = std::move(answer);
}

// Counts already used are kept. Raising the number from 2 to 3 gives an exchange that has used
// both polls one more pending answer.
void TFileProtocol::SetFeedbackPolls(const std::string& action, int polls) {
    std::lock_guard<std::mutex> lock(FLock);
    FPolls[action] = polls;
}

std::vector<TFileRequest> TFileProtocol::Received() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FReceived;
}

TAnswer TFileProtocol::Serve(const TRequest& request) {
    // Decryption and unpacking run before the lock is taken, so a large body does not hold up
    // other requests.
    TFileRequest opened = Open(request);
    TFileAnswer answer;
    {
        std::lock_guard<std::mutex> lock(FLock);
        FReceived.push_back(opened);
        if (!opened.Error.empty()) {
            answer = TFileAnswer::Error(BadRequestCode, "无法解开请求报文：" + opened.Error);
        } else if (opened.Feedback == "N") {
            if (auto it = FFirstAnswers.find(opened.Action); it != FFirstAnswers.end()) {
                answer = it->second;
            }
        } else {
            // The counter starts at 0 for each pair of action and serial, so exchanges do not use
            // up each other's polls. With 2 polls set, a serial gets pending twice and then the
            // real answer.
            int& polled = FPolled[{opened.Action, opened.Serial}];
            const auto polls = FPolls.find(opened.Action);
            if (opened.Feedback == "Y" && polls != FPolls.end() && polled < polls->second) {
                ++polled;
                answer = TFileAnswer::Error(PendingCode, PendingText);
            } else if (auto it = FAnswers.find(opened.Action); it != FAnswers.end()) {
                answer = it->second;
            }
        }
    }
    // Runs outside the lock, on copies, as packing and encrypting need only the options.
    return BuildAnswer(answer, opened);
}

}  // namespace taxsim
