#pragma once

#include <QWidget>
#include <string_view>

class QLabel;

// The start-up splash: the product's name and one status line the plug-ins set.
namespace host {

class TSplash : public QWidget {
public:
    explicit TSplash(QWidget* parent = nullptr);
    void SetStatus(std::string_view text);
    QString Status() const;

private:
    QLabel* FStatus;
};

}  // namespace host
