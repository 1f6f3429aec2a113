#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <string>
#include <vector>

namespace host {

// The web addresses the plug-ins hand to the desktop's browser, recorded instead.
class TBrowserStandIn : public QObject {
    Q_OBJECT
public:
    TBrowserStandIn() {
        for (const char* scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(scheme, this, "Open");
    }
    ~TBrowserStandIn() override {
        for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<std::string> Urls;

public slots:
    void Open(const QUrl& url) { Urls.push_back(url.toString().toStdString()); }
};

}  // namespace host
