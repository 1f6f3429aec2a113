/*
 * Keeps accepted monthly figures in memory and turns them into year-to-date answers for J078.
 * Figures come in through AddDeclared, called directly or by the test entry once it has checked a
 * JSON body. A J078 request is recorded, its Base64 XML decoded and its month read; RowsDocument
 * then adds up the matching months, and the result is zipped, encoded and wrapped in an XML and a
 * JSON layer. FDeclared and FRequests share FLock, which is not recursive, so a method must
 * release it before calling another one that takes it.
 */
#include "taxsim/PreviousPeriod.h"

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include <algorithm>
#include <exception>
#include <utility>

#include "rtl/Text.h"
#include "svclib/BaseFuncs.h"
#include "taxsim/FileProtocol.h"

namespace taxsim {

namespace {

std::string XmlLeaf(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + rtl::XmlEscape(text) + "</" + name + ">";
}

std::string Money(rtl::Currency value) { return value.ToString(2); }

// The month "yyyymm" of the request's business document; empty when it names none.
std::string RequestedMonth(const pugi::xml_node& root) {
    const std::string period = rtl::Trim(root.child("skssyf").child_value());
    // "2024-03" passes and gives "202403"; "2024-3" has only six characters and gives an empty
    // month, which Serve answers with flag 0. A missing element reads as empty text and ends the
    // same way.
    if (period.size() != 7 || period[4] != '-') return {};
    const std::string month = period.substr(0, 4) + period.substr(5, 2);
    return month.find_first_not_of("0123456789") == std::string::npos ? month : std::string();
}

}  // namespace

void TPreviousPeriod::Attach(TTaxServer& server) {
    FJson.Attach(server, Action, Path);
    // Both handlers capture this object, so it has to stay alive as long as the server can call
    // them.
    server.Handle(TRouteKey::ByAction(Action),
                  [this](const TRequest& request) { return Serve(request); }, TEffect::Reads);
    server.Handle(TRouteKey::ByPath(TestEntryPath),
                  [this](const TRequest& request) { return ServeTestEntry(request); },
                  TEffect::Changes);
}

void TPreviousPeriod::AddDeclared(TDeclaredFigures figures) {
    std::lock_guard<std::mutex> lock(FLock);
    // The key holds its own copies of the strings, so moving the figures into the map afterwards
    // does not disturb it. Assigning through the key replaces an earlier entry, so a month
    // declared twice is not counted twice.
    TKey key{figures.Djxh, figures.Sfzjlxdm, figures.Sfzjhm, figures.Sdxm, figures.Month};
    FDeclared[std::move(key)] = std::move(figures);
}

std::string TPreviousPeriod::RowsDocument(const std::string& djxh, const std::string& month) const {
    // Per person and income item, the earlier months of the same year added up, and the latest
    // of them.
    std::map<std::tuple<std::string, std::string, std::string>, TDeclaredFigures> sums, latest;
    {
        // The lock covers only the pass over FDeclared; the XML is built afterwards from the local
        // sums and copies.
        std::lock_guard<std::mutex> lock(FLock);
        for (const auto& [key, f] : FDeclared) {
            if (f.Djxh != djxh || f.Month.size() != 6 || month.size() != 6) continue;
            // With six-digit months, text order is calendar order. A request for "202403" takes
            // "202401" and "202402" but neither "202312" nor "202403" itself; a request for
            // January finds nothing and gets an empty list.
            if (f.Month.substr(0, 4) != month.substr(0, 4) || f.Month >= month) continue;
            TDeclaredFigures& s = sums[{f.Sfzjlxdm, f.Sfzjhm, f.Sdxm}];
            s.Sfzjlxdm = f.Sfzjlxdm;
            s.Sfzjhm = f.Sfzjhm;
            s.Sdxm = f.Sdxm;
            s.Sre += f.Sre;
            s.Mssr += f.Mssr;
            s.Zxkc += f.Zxkc;
            s.Zxfjkc += f.Zxfjkc;
            s.Qtkc += f.Qtkc;
            s.Jmse += f.Jmse;
            s.Yjse += f.Yjse;
            s.Jxjyzc += f.Jxjyzc;
            s.Sylrzc += f.Sylrzc;
            s.Zfdklxzc += f.Zfdklxzc;
            s.Zfzjzc += f.Zfzjzc;
            s.Znjyzc += f.Znjyzc;
            s.Zykcdjze += f.Zykcdjze;
            TDeclaredFigures& last = latest[{f.Sfzjlxdm, f.Sfzjhm, f.Sdxm}];
            // A new entry has an empty month, which sorts before every real one, so the first
            // record is always taken and later ones replace it only when their month is greater.
            if (f.Month > last.Month) last = f;
        }
    }
    // Picks the larger of the sum and the cumulative figure of the latest month. Two months of
    // 1000 sum to 2000; if the latest declared 3000, the answer is 3000, and if it declared none,
    // 2000. The lookup adds no entry, because both maps were filled under the same keys in the
    // same pass.
    const auto cumulative = [&](const auto& key, rtl::Currency sum,
                                rtl::Currency TDeclaredFigures::*declared) {
        return std::max(sum, latest[key].*declared);
    };
    std::string rows;
    // The map's order makes the rows come out sorted by document type, number and income item,
    // whatever order the figures arrived in.
    for (const auto& [key, s] : sums) {
        rows += "<wqsbsj>" + XmlLeaf("sfzjlxdm", s.Sfzjlxdm) + XmlLeaf("sfzjhm", s.Sfzjhm) +
                XmlLeaf("sdxmDm", s.Sdxm) + XmlLeaf("ljsre", Money(s.Sre)) +
                XmlLeaf("ljmssr", Money(s.Mssr)) + XmlLeaf("ljzxkcHj", Money(s.Zxkc)) +
                XmlLeaf("ljzxfjkcHj",
                        Money(cumulative(key, s.Zxfjkc, &TDeclaredFigures::LjZxfjkc))) +
                XmlLeaf("ljqtkcHj", Money(s.Qtkc)) + XmlLeaf("ljjmse", Money(s.Jmse)) +
                XmlLeaf("ljyiyujse", Money(s.Yjse)) +
                XmlLeaf("ljjxjyzc", Money(cumulative(key, s.Jxjyzc, &TDeclaredFigures::LjJxjyzc))) +
                XmlLeaf("ljsylrzc", Money(cumulative(key, s.Sylrzc, &TDeclaredFigures::LjSylrzc))) +
                XmlLeaf("ljzfdklxzc",
                        Money(cumulative(key, s.Zfdklxzc, &TDeclaredFigures::LjZfdklxzc))) +
                XmlLeaf("ljzfzjzc", Money(cumulative(key, s.Zfzjzc, &TDeclaredFigures::LjZfzjzc))) +
                XmlLeaf("ljznjyzc", Money(cumulative(key, s.Znjyzc, &TDeclaredFigures::LjZnjyzc))) +
                XmlLeaf("ljzykcdjze", Money(s.Zykcdjze)) +
                "</wqsbsj>\r\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML><wqsbsjLb>\r\n" + rows +
           "</wqsbsjLb></taxML>\r\n";
}

std::vector<TJsonRequest> TPreviousPeriod::Requests() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FRequests;
}

std::string TPreviousPeriod::AnswerDocument(const std::string& flag, const std::string& ywbwBase64,
                                            const std::string& errMsg) {
    std::string body;
    if (!flag.empty()) body += XmlLeaf("xzjgbz", flag);
    if (!errMsg.empty()) body += XmlLeaf("errMsg", errMsg);
    // Written without escaping, since Base64 text contains no character that is special in XML.
    if (!ywbwBase64.empty()) body += "<ywbw>" + ywbwBase64 + "</ywbw>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<taxML>" + body + "</taxML>\r\n";
}

std::string TPreviousPeriod::Base64Zip(const std::string& name, const std::string& content) {
    svclib::TBaseFuncs funcs;
    return funcs.Base64Encode(ZipFiles({{name, content}}));
}

TAnswer TPreviousPeriod::JsonAnswer(const std::string& document) const {
    svclib::TBaseFuncs funcs;
    TJsonAnswer answer;
    answer.Extra = nlohmann::json{{"data", funcs.Base64Encode(document)}}.dump();
    return FJson.BuildAnswer(answer);
}

TAnswer TPreviousPeriod::Serve(const TRequest& request) {
    TJsonRequest received = TJsonRequest::Of(request);
    received.Serial = received.Member("yblsh");
    {
        // The lock must end with this block: RowsDocument takes the same mutex further down in
        // this call. Recording comes before decoding, so requests that turn out unreadable are
        // kept as well.
        std::lock_guard<std::mutex> lock(FLock);
        FRequests.push_back(received);
    }
    std::string document;
    try {
        svclib::TBaseFuncs funcs;
        // A decoding failure is treated like an empty document: parsing fails, no month is found
        // and the client gets flag 0 with an error text instead of an exception.
        document = funcs.Base64Decode(received.Member("data"));
    } catch (const std::exception&) {
        document.clear();
    }
    pugi::xml_document doc;
    const bool loaded = doc.load_buffer(document.data(), document.size(),
                                        pugi::parse_default & ~pugi::parse_doctype);
    // A null node stands for both a failed parse and a different root element, so one test of the
    // month covers every bad request.
    const pugi::xml_node root = loaded ? doc.child("taxML") : pugi::xml_node();
    const std::string month = root ? RequestedMonth(root) : std::string();
    if (month.empty()) {
        return JsonAnswer(AnswerDocument("0", "", "请求报文缺少所属月份。"));
    }
    const std::string djxh = rtl::Trim(root.child("kjywrdjxh").child_value());
    return JsonAnswer(AnswerDocument("1", Base64Zip("ywbw.xml", RowsDocument(djxh, month))));
}

TAnswer TPreviousPeriod::ServeTestEntry(const TRequest& request) {
    // With exceptions switched off, malformed JSON yields a discarded value, which is no object
    // and so gets the 400 below.
    const nlohmann::json body = nlohmann::json::parse(request.Body, nullptr, false);
    if (!body.is_object()) return TAnswer::Text(400, "the body is no JSON object");
    auto text = [&](const char* name) {
        auto it = body.find(name);
        // A member of another type counts as missing, so an amount sent as a JSON number is read
        // as empty text.
        return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    TDeclaredFigures f;
    f.Djxh = text("djxh");
    f.Sfzjlxdm = text("sfzjlxdm");
    f.Sfzjhm = text("sfzjhm");
    f.Sdxm = text("sdxmDm");
    f.Month = text("sdyf");
    // Six digits are required here because RowsDocument skips months of other lengths and compares
    // them as text.
    if (f.Djxh.empty() || f.Sfzjlxdm.empty() || f.Sfzjhm.empty() || f.Sdxm.empty() ||
        f.Month.size() != 6 || f.Month.find_first_not_of("0123456789") != std::string::npos) {
        return TAnswer::Text(400, "djxh, sfzjlxdm, sfzjhm, sdxmDm and sdyf (yyyymm) are needed");
    }
    // Ties each JSON name to the field it fills. The cumulative fields are not among them and keep
    // their defaults, so for months loaded this way the answer rests on the sums.
    const std::pair<const char*, rtl::Currency*> amounts[] = {
        {"sre", &f.Sre},           {"mssr", &f.Mssr},     {"zxkc", &f.Zxkc},
        {"zxfjkc", &f.Zxfjkc},     {"qtkc", &f.Qtkc},     {"jmse", &f.Jmse},
        {"yjse", &f.Yjse},         {"jxjyzc", &f.Jxjyzc}, {"sylrzc", &f.Sylrzc},
        {"zfdklxzc", &f.Zfdklxzc}, {"zfzjzc", &f.Zfzjzc}, {"znjyzc", &f.Znjyzc},
        {"zykcdjze", &f.Zykcdjze},
    };
    // The first unreadable amount ends the request before AddDeclared is reached, so a refused
    // body stores nothing.
    for (const auto& [name, amount] : amounts) {
        const auto value = rtl::Currency::TryParse(text(name));
        if (!value) return TAnswer::Text(400, std::string("not an amount: ") + name);
        *amount = *value;
    }
    AddDeclared(std::move(f));
    return FJson.BuildAnswer(TJsonAnswer{});
}

}  // namespace taxsim
