#pragma once
// The plain text label that record forms create by name ("TLabel").
#include <QLabel>

class TLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr) : QLabel(parent) {}
};
