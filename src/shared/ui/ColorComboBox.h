#pragma once

#include <QColor>
#include <QComboBox>

// A colour picker: a drop-down list of the sixteen standard colours, each with a swatch, and a
// last entry (OtherCaption, "&Mais..." by default) that opens the colour dialog. UI thread only.
class ColorComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QString OtherCaption READ OtherCaption WRITE setOtherCaption)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
public:
    explicit ColorComboBox(QWidget* pParent = nullptr);

    QString OtherCaption() const { return m_sOtherCaption; }
    void setOtherCaption(const QString& sCaption);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

private:
    void onActivated(int iIndex);
    void selectCurrent();

    QString m_sOtherCaption = QStringLiteral("&Mais...");
    QColor m_color = Qt::black;
};
