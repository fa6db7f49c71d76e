// The application's menu bar: the seven menus under their titles. Their items are added by the
// menu commands.
#pragma once

class QMenuBar;
class QWidget;

QMenuBar *makeMenuBar1(QWidget *parent);
