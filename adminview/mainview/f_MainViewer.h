#pragma once

#include <QWidget>

class QLabel;

// The earlier layout's monthly main window, embedded in the host frame. It names the company it
// was opened for; the period, the declaration state and the function cells join it later.
namespace adminview {

class Tfrm_MainViewer : public QWidget {
public:
    explicit Tfrm_MainViewer(QWidget* owner = nullptr);
    // The company shown in the heading.
    void SetCompany(const QString& name, const QString& taxNumber);
    QString CompanyText() const;

private:
    QLabel* FTitle = nullptr;
    QLabel* FCompany = nullptr;
};

}  // namespace adminview
