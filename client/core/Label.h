#pragma once
// The plain text label that record forms create by name ("TLabel").
#include <QLabel>

namespace folioman::client {

class TLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr) : QLabel(parent) {}
};

} // namespace folioman::client
